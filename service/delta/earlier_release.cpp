/*
 * Keeps a short history of published bundle indexes and rebuilds files of those releases from
 * stored packs. Reading goes from the history file to the index artifacts, and from an index
 * through its blocks to the file content, with digests checked on the way. remember_index writes
 * the history that earlier_releases reads, and both go through read_history, so an entry marked
 * for a payload that is not being served is invisible to both.
 */
#include "service/delta/earlier_release.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/crypto.hpp"
#include "platform/json.hpp"
#include "quillmere/delta/zstd_frames.hpp"
#include "quillmere/wire/artifact_record.hpp"
#include "quillmere/wire/release.hpp"
#include "service/data_folder.hpp"
#include "service/delta/bundle_walk.hpp"
#include "service/files.hpp"

namespace service::delta {
namespace {

namespace fs = std::filesystem;
using quillmere::delta::ArtifactRecord;

fs::path history_file(const fs::path& data) { return data / "releases" / "delta-history.json"; }

// The digest of the payload of the manifest the folder serves, empty when there is none.
std::string published_payload(const fs::path& data) {
  auto text = read_file(DataFolder{data}.manifest(), quillmere::wire::manifest_limit);
  if (!text) return {};
  auto envelope = quillmere::wire::Envelope::parse(*text);
  return envelope ? crypto::sha256_hex(envelope->payload) : std::string{};
}

// The indexes of published releases, newest first. An entry still marked with the payload it
// was written for counts once that payload is the one served, and never otherwise.
std::vector<ArtifactRecord> read_history(const fs::path& data) {
  // A file that is missing, over 65,536 bytes or not a JSON array counts as an empty history, and
  // a record that does not parse is passed over.
  std::vector<ArtifactRecord> out;
  auto text = read_file(history_file(data), 1 << 16);
  if (!text) return out;
  auto doc = json::parse(*text);
  if (!doc || !doc->is_array()) return out;
  const std::string served = published_payload(data);
  for (const auto& item : *doc) {
    if (const json::Value* pending = json::optional_field(item, "pending_payload")) {
      if (!pending->is_string() || pending->get<std::string>() != served) continue;
    }
    if (auto record = quillmere::wire::read_artifact(item, quillmere::delta::index_wire_limit))
      out.push_back(std::move(*record));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> read_range(const fs::path& file, std::uint64_t offset, std::uint32_t length) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(length);
  ssize_t n = ::pread(fd, bytes.data(), length, static_cast<off_t>(offset));
  ::close(fd);
  // A read that reaches the end of the file early returns fewer bytes and counts as a failure, so
  // a block is never handed on partly filled.
  if (n != static_cast<ssize_t>(length)) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EarlierRelease::rebuild(const quillmere::delta::Entry& entry) const {
  std::vector<std::uint8_t> out;
  out.reserve(entry.size);
  DataFolder folder{data};
  // The block whose decompressed content is in `content`. Chunks in a row from one block then read
  // and decompress it once.
  std::optional<std::uint32_t> held;
  std::vector<std::uint8_t> content;
  for (const auto& chunk : entry.chunks) {
    if (held != chunk.block) {
      const auto& block = index.blocks[chunk.block];
      auto stored = read_range(folder.artifact(index.packs[block.pack].sha256), block.offset, block.length);
      // The digest covers the stored, compressed bytes, so it is checked before they are
      // decompressed.
      if (!stored || crypto::sha256_hex(*stored) != block.sha256) return std::nullopt;
      auto raw = quillmere::delta::decompress_exact(*stored, block.raw);
      if (!raw) return std::nullopt;
      content = std::move(*raw);
      held = chunk.block;
    }
    // Chunk offsets count within the decompressed block, not within the pack.
    out.insert(out.end(), content.begin() + chunk.offset, content.begin() + chunk.offset + chunk.length);
  }
  if (crypto::sha256_hex(out) != entry.sha256) return std::nullopt;
  return out;
}

std::vector<EarlierRelease> earlier_releases(const fs::path& data) {
  std::vector<EarlierRelease> out;
  for (const auto& record : read_history(data)) {
    // The limit counts releases that could be read. One whose index is gone, altered or
    // undecodable is skipped and takes no place from an older one.
    if (out.size() == releases_patched_from) break;
    auto bytes = read_bytes(DataFolder{data}.artifact(record.sha256), quillmere::delta::index_wire_limit);
    if (!bytes || crypto::sha256_hex(*bytes) != record.sha256) continue;
    auto index = quillmere::delta::decode_index(*bytes);
    if (index) out.push_back({data, std::move(*index)});
  }
  return out;
}

bool remember_index(const fs::path& data, const std::optional<ArtifactRecord>& index, std::string_view payload) {
  // Reading first drops an entry whose marked payload was never served. Those that remain are
  // written back below without a mark, which confirms them.
  auto history = read_history(data);
  json::Ordered doc = json::Ordered::array();
  if (index) {
    // The same index may be published again with another payload; it must not take two of the
    // places.
    std::erase_if(history, [&](const ArtifactRecord& r) { return r.sha256 == index->sha256; });
    json::Ordered entry = quillmere::wire::artifact_json(*index);
    entry["pending_payload"] = crypto::sha256_hex(payload);
    doc.push_back(std::move(entry));
  }
  for (const auto& r : history) {
    // With a limit of three, a new index leaves room for the two newest earlier ones; without one,
    // three earlier ones stay.
    if (doc.size() == releases_patched_from) break;
    doc.push_back(quillmere::wire::artifact_json(r));
  }
  return write_file_atomic(history_file(data), json::write(doc));
}

}  // namespace service::delta
