/*
 * Describes a game bundle as stored packs, patches and an index, and returns the records of the
 * head and the index. build_index walks the bundle, hands each file to the pack writer and tries
 * patches from earlier releases; the patches are kept as single artifacts, and the smaller ones
 * are packed a second time. Packs, blocks and entries refer to each other by position, so the
 * order in which they are appended to the index matters. The index is encoded once all are in
 * place, and the head, which names it, is stored last.
 */
#include "service/delta/index_builder.hpp"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/crypto.hpp"
#include "quillmere/delta/index_head.hpp"
#include "quillmere/delta/zstd_frames.hpp"
#include "service/data_folder.hpp"
#include "service/delta/bundle_walk.hpp"
#include "service/delta/earlier_release.hpp"
#include "service/delta/pack_writer.hpp"
#include "service/files.hpp"
#include "service/publish.hpp"

namespace service::delta {
namespace {

namespace fs = std::filesystem;
using quillmere::delta::BundleIndex;
using quillmere::delta::Entry;
using quillmere::delta::Patch;

// A patch is kept only when it beats fetching the file's own compressed content by this much.
constexpr double patch_worth = 0.75;

// Larger patches are fetched whole: a block cannot hold them, and one request each costs little
// next to their bytes.
constexpr std::size_t patch_block_limit = 2 * quillmere::delta::block_raw_limit;

// Files up to and including 8 MiB get level 19, larger ones level 12, which costs less time per
// byte.
int patch_level(std::size_t size) { return size <= (8u << 20) ? 19 : 12; }

// The earlier file a new file is patched from: the same path, else the one versioned name
// that no longer exists in the new bundle.
const Entry* base_for(const Entry& fresh, const BundleIndex& earlier, const std::set<std::string>& new_paths) {
  const Entry* renamed = nullptr;
  const std::string key = versionless(fresh.path);
  for (const Entry& old : earlier.entries) {
    if (old.link) continue;
    if (old.path == fresh.path) return &old;
    if (!new_paths.contains(old.path) && versionless(old.path) == key) renamed = &old;
  }
  return renamed;
}

// Stores bytes by way of a temporary file in the artifacts folder. Its name holds only the process
// id, so separate processes do not collide, but calls within one process must not overlap.
Result<quillmere::delta::ArtifactRecord, std::string> store_bytes(const fs::path& data,
                                                                  std::span<const std::uint8_t> bytes) {
  fs::path temp = DataFolder{data}.artifacts() / (".delta-" + std::to_string(::getpid()));
  if (!write_file_atomic(temp, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return fail("cannot write " + temp.string());
  auto stored = store_artifact(data, temp);
  std::error_code ec;
  // Runs whether storing worked or not, and with its own error code, so a failed removal does not
  // change the result.
  fs::remove(temp, ec);
  return stored;
}

// A patch on its way into a patch pack: which earlier release it is from, and where it goes.
struct PatchBytes {
  std::size_t release;
  // Positions in the index's entries and in that entry's patches. They are used instead of
  // pointers because both lists still grow while patches are collected.
  std::size_t entry, patch;
  std::vector<std::uint8_t> bytes;
};

// Tries one patch for each earlier release and records those worth having in `fresh`. A release
// that offers no usable base is skipped without an error, as the file can still be fetched whole.
Result<void, std::string> add_patches(const fs::path& data, Entry& fresh, std::span<const std::uint8_t> bytes,
                                      const std::vector<EarlierRelease>& earlier,
                                      const std::set<std::string>& new_paths, std::size_t entry_number,
                                      std::vector<PatchBytes>& for_packs) {
  // The file's own compressed size, worked out when the first patch needs it and then reused, so
  // that unchanged files cost no compression here.
  std::optional<std::size_t> own_cost;
  std::set<std::string> bases;
  for (std::size_t r = 0; r < earlier.size(); ++r) {
    const EarlierRelease& release = earlier[r];
    const Entry* base = base_for(fresh, release.index, new_paths);
    // An unchanged file needs no patch, and an empty one has nothing to offer. The insert comes
    // last in the condition, so only real candidates enter the set; it stops two releases with the
    // same old content from producing the same patch twice.
    if (!base || base->sha256 == fresh.sha256 || base->size == 0 || !bases.insert(base->sha256).second) continue;
    auto old = release.rebuild(*base);
    if (!old) continue;
    if (!own_cost) own_cost = quillmere::delta::compress(bytes, 3).size();
    auto patch = quillmere::delta::make_patch(*old, bytes, patch_level(bytes.size()));
    // If the file compresses to 1000 bytes, a patch of 749 is kept and one of 750 is dropped.
    if (patch.empty() || static_cast<double>(patch.size()) >= patch_worth * static_cast<double>(*own_cost)) continue;
    const quillmere::delta::ArtifactRecord stored = TRY(store_bytes(data, patch));
    fresh.patches.push_back({base->sha256, stored, std::nullopt});
    // The patch was stored and recorded above, so its bytes can be moved out now; the last index
    // in `fresh.patches` is its own.
    if (patch.size() <= patch_block_limit) for_packs.push_back({r, entry_number, fresh.patches.size() - 1, std::move(patch)});
  }
  return {};
}

// The patches once more, in patch packs: those from one earlier release together, in the order
// of the entries (the order a launcher applies them), so that a launcher with that release
// fetches them in a few ranges instead of one request each. Each is a block of its pack.
Result<void, std::string> add_patch_packs(const fs::path& data, std::vector<PatchBytes> patches, BundleIndex& index) {
  // The sort has to be stable: it groups by release and leaves the entry order within each group
  // as it was.
  std::stable_sort(patches.begin(), patches.end(),
                   [](const PatchBytes& a, const PatchBytes& b) { return a.release < b.release; });
  std::vector<std::uint8_t> pack;
  std::vector<const PatchBytes*> in_pack;
  // Stores the pack gathered so far and appends one block for each patch in it. Does nothing when
  // the pack is empty, so the last call is harmless without patches.
  auto close = [&]() -> Result<void, std::string> {
    if (pack.empty()) return {};
    const quillmere::delta::ArtifactRecord stored = TRY(store_bytes(data, pack));
    // Taken before the push, so it is the position the new pack is about to get.
    const auto number = static_cast<std::uint32_t>(index.packs.size());
    index.packs.push_back(stored);
    std::uint64_t at = 0;
    for (const PatchBytes* p : in_pack) {
      Patch& patch = index.entries[p->entry].patches[p->patch];
      // The block's position is noted before the block is appended. For patches of 100 and 250
      // bytes the blocks start at 0 and 100.
      patch.block = static_cast<std::uint32_t>(index.blocks.size());
      index.blocks.push_back({number, at, static_cast<std::uint32_t>(p->bytes.size()), 1, patch.patch.sha256});
      at += p->bytes.size();
    }
    pack.clear();
    in_pack.clear();
    return {};
  };
  for (const PatchBytes& p : patches) {
    // The pack is closed before a patch that would take it past the target. A patch larger than
    // the target goes into an empty pack and so is still stored.
    if (!pack.empty() && pack.size() + p.bytes.size() > pack_target) TRY(close());
    pack.insert(pack.end(), p.bytes.begin(), p.bytes.end());
    // The pointer stays valid because `patches` is not changed after the sort.
    in_pack.push_back(&p);
  }
  return close();
}

}  // namespace

// Drops the digits from the file name only: "v2/Icon-41.icns" becomes "v2/Icon-.icns". Names that
// differ just in their digits therefore compare equal, while folders must match exactly.
std::string versionless(const std::string& path) {
  auto slash = path.rfind('/');
  std::string out = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
  for (std::size_t i = out.size(); i < path.size(); ++i)
    if (path[i] < '0' || path[i] > '9') out += path[i];
  return out;
}

Result<BuiltIndex, std::string> build_index(const fs::path& data, const fs::path& bundle) {
  auto walked = walk_bundle(bundle);
  if (!walked) return fail("cannot read the game bundle " + bundle.string());
  const auto earlier = earlier_releases(data);
  std::set<std::string> new_paths;
  // Needed in full before the first file is handled, since the search for a renamed base asks
  // whether an old path is still in use.
  for (const auto& w : *walked) new_paths.insert(w.path);

  PackWriter packs(data);
  BundleIndex index;
  std::vector<PatchBytes> for_packs;
  for (const Walked& w : *walked) {
    Entry entry;
    entry.path = w.path;
    entry.link = w.link;
    entry.mode = w.mode;
    if (w.link) {
      entry.target = w.target;
    } else {
      auto bytes = read_bytes(bundle / w.path, quillmere::delta::bundle_size_limit);
      if (!bytes) return fail("cannot read " + (bundle / w.path).string());
      entry.size = bytes->size();
      entry.sha256 = crypto::sha256_hex(*bytes);
      entry.chunks = TRY(packs.add_file(*bytes));
      // The entry is pushed only after this call, so the current size is the position it will
      // have.
      TRY(add_patches(data, entry, *bytes, earlier, new_paths, index.entries.size(), for_packs));
    }
    index.entries.push_back(std::move(entry));
  }
  // The lists of packs and blocks are taken over after finish. The patch packs must follow that,
  // because they append to both lists and number themselves from their lengths.
  TRY(packs.finish());
  index.packs = packs.packs();
  index.blocks = packs.blocks();
  TRY(add_patch_packs(data, std::move(for_packs), index));
  // What a launcher will refuse is not published.
  const std::string text = quillmere::delta::index_text(index);
  const auto encoded = quillmere::delta::encode_index(index);
  // Decoding the encoded index must give back an equal one; otherwise the build stops before the
  // index is stored.
  if (auto back = quillmere::delta::decode_index(encoded); !back || *back != index)
    return fail("the game bundle cannot be described by a bundle index (paths, links or size)");
  const quillmere::delta::ArtifactRecord stored = TRY(store_bytes(data, encoded));

  quillmere::delta::IndexHead head{stored, {crypto::sha256_hex(text), text.size()}, {}};
  const auto text_bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  for (const EarlierRelease& release : earlier) {
    const std::string old = quillmere::delta::index_text(release.index);
    const std::string base = crypto::sha256_hex(old);
    // An earlier release with the same index text needs no patch.
    if (base == head.text.sha256) continue;
    auto patch = quillmere::delta::make_patch({reinterpret_cast<const std::uint8_t*>(old.data()), old.size()},
                                              text_bytes, 19);
    // A patch has to be smaller than the encoded index, or fetching the index itself costs no
    // more.
    if (patch.empty() || patch.size() >= encoded.size()) continue;
    const quillmere::delta::ArtifactRecord kept = TRY(store_bytes(data, patch));
    head.patches.push_back({base, kept});
  }
  const std::string head_text = quillmere::delta::head_text(head);
  const quillmere::delta::ArtifactRecord head_stored =
      TRY(store_bytes(data, {reinterpret_cast<const std::uint8_t*>(head_text.data()), head_text.size()}));
  return BuiltIndex{head_stored, stored};
}

}  // namespace service::delta
