#pragma once
// The bundle index of a release (`mac_game.index`): every entry of the game bundle with its
// digest, each file's content-defined chunks and where they are stored (zstd frames, "blocks",
// in the release's packs), and patches from files of earlier releases. It travels as one zstd
// frame of JSON; its digest is in the signed manifest and it names the digest of everything
// else, so one signature covers every byte a launcher builds the bundle from.
//
//   {"format":1,
//    "packs":[{"sha256":"…","size":N}, …],
//    "blocks":[[pack, offset, length, raw, "sha256 of the stored frame"], …],
//    "entries":[{"path":"Contents/…","kind":"file","mode":493,"size":N,"sha256":"…",
//                "chunks":[["chunk id",length,block,offset in the block's content], …],
//                "patches":[{"base":"sha256 of the earlier file","sha256":"…","size":N,"block":n}]},
//               {"path":"…","kind":"link","mode":511,"target":"…"}, …]}
//
// A patch's optional "block" names the same bytes stored as a block of a patch pack (the patches
// of one earlier release together, in entry order), so that a launcher fetches many patches in
// one range; such a block has raw 1 and no chunk in it. A launcher that does not know the key
// fetches the patch artifact itself, which is stored as well.
//
// A chunk id is the first 32 hex digits of the chunk's SHA-256 (chunker.hpp); a file of one
// chunk writes it as [length,block,offset], its id being the start of the file's digest.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "quillmere/wire/release.hpp"

namespace quillmere::delta {

using wire::ArtifactRecord;

inline constexpr std::uint64_t index_wire_limit = 16u << 20;  // the compressed index
inline constexpr std::size_t index_text_limit = 64u << 20;    // its JSON
inline constexpr std::size_t entries_limit = 100'000;
inline constexpr std::uint32_t block_raw_limit = 1u << 20;
inline constexpr std::uint64_t bundle_size_limit = 4ull << 30;

// A zstd frame in a pack holding the content of neighbouring chunks.
struct Block {
  std::uint32_t pack = 0;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;  // stored bytes
  std::uint32_t raw = 0;     // bytes it decodes to
  std::string sha256;        // of the stored bytes
  bool operator==(const Block&) const = default;
};

struct Chunk {
  std::string id;  // chunk_id of its bytes
  std::uint32_t length = 0;
  std::uint32_t block = 0;
  std::uint32_t offset = 0;  // within the block's content
  bool operator==(const Chunk&) const = default;
};

struct Patch {
  std::string base;       // digest of the earlier file it applies to
  ArtifactRecord patch;   // the patch artifact
  std::optional<std::uint32_t> block = std::nullopt;  // the same bytes as a block of a patch pack
  bool operator==(const Patch&) const = default;
};

struct Entry {
  std::string path;  // relative to the bundle folder
  bool link = false;
  unsigned mode = 0;
  std::uint64_t size = 0;  // files
  std::string sha256;      // files
  std::string target;      // links
  std::vector<Chunk> chunks;
  std::vector<Patch> patches;
  bool operator==(const Entry&) const = default;
};

struct BundleIndex {
  std::vector<ArtifactRecord> packs;
  std::vector<Block> blocks;
  std::vector<Entry> entries;
  bool operator==(const BundleIndex&) const = default;
};

std::string index_text(const BundleIndex& index);

// The index in the text when every rule holds: digests of 64 lower-case hex digits, artifacts
// within the artifact limit, blocks inside their packs, chunks inside their blocks and adding
// up to their file, paths that stay inside the bundle (relative, no empty, "." or ".." parts,
// no entry below another entry, none repeated, also once folded as folded_path does), link
// targets that stay inside, no file writable by group or others, and the limits above. Otherwise the problem.
enum class IndexError {
  not_an_index,  // not the format, or a rule above broken
  bad_path,      // a path that leaves the bundle or repeats
  too_large,     // over one of the limits above
  not_a_head,    // an index head (index_head.hpp) that is not well formed
};
Result<BundleIndex, IndexError> read_index(std::string_view text);

// The wire form: one zstd frame of index_text, and its reading with the limits above.
std::vector<std::uint8_t> encode_index(const BundleIndex& index);
Result<BundleIndex, IndexError> decode_index(std::span<const std::uint8_t> bytes);

// The path as a case-insensitive, normalising file system compares it: ASCII letters and the
// letters of Latin-1 Supplement and Latin Extended-A (U+00C0-U+017F) in lower case, those in
// canonical decomposition (a composed "é" and "e" + U+0301 are the same). Combining marks after
// a base letter keep their order; other scripts are taken as they are.
std::string folded_path(std::string_view path);

// A path of the bundle that stays inside it: relative, no empty, "." or ".." part, no NUL.
bool inside_path(std::string_view path);

// A relative link target that, resolved from the folder of `link`, stays inside the bundle.
bool target_inside(std::string_view link, std::string_view target);

}  // namespace quillmere::delta
