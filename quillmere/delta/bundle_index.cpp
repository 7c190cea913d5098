#include "quillmere/delta/bundle_index.hpp"

#include <unordered_set>

#include "platform/hex.hpp"
#include "platform/json.hpp"
#include "quillmere/delta/chunker.hpp"
#include "quillmere/delta/zstd_frames.hpp"
#include "quillmere/wire/artifact_record.hpp"

namespace quillmere::delta {
namespace {

using enum IndexError;
constexpr int index_level = 19;

std::vector<std::string_view> parts_of(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::optional<std::uint64_t> u64_at(const json::Value& array, std::size_t i) {
  if (!array.is_array() || i >= array.size()) return std::nullopt;
  auto v = json::as_u64(array[i]);
  return v ? std::optional(*v) : std::nullopt;
}

std::optional<std::string> string_at(const json::Value& array, std::size_t i) {
  if (!array.is_array() || i >= array.size() || !array[i].is_string()) return std::nullopt;
  return array[i].get<std::string>();
}

std::optional<Block> block_of(const json::Value& v, const std::vector<ArtifactRecord>& packs) {
  auto pack = u64_at(v, 0), offset = u64_at(v, 1), length = u64_at(v, 2), raw = u64_at(v, 3);
  auto sha = string_at(v, 4);
  if (!pack || !offset || !length || !raw || !sha || v.size() != 5 || !hex::is_64_digits(*sha, hex::Case::lower)) return std::nullopt;
  if (*pack >= packs.size() || *length < 1 || *length > packs[*pack].size || *offset > packs[*pack].size - *length)
    return std::nullopt;
  if (*raw < 1 || *raw > block_raw_limit || *length > block_raw_limit * 2) return std::nullopt;
  return Block{static_cast<std::uint32_t>(*pack), *offset, static_cast<std::uint32_t>(*length),
               static_cast<std::uint32_t>(*raw), *sha};
}

// [id, length, block, offset], or [length, block, offset] for the only chunk of a file.
std::optional<Chunk> chunk_of(const json::Value& v, const std::vector<Block>& blocks, const std::string& file_sha,
                              bool only) {
  const bool named = v.is_array() && v.size() == 4;
  if (!v.is_array() || (!named && !(only && v.size() == 3))) return std::nullopt;
  const std::size_t at = named ? 1 : 0;
  auto sha = named ? string_at(v, 0) : std::optional(file_sha.substr(0, chunk_id_digits));
  auto length = u64_at(v, at), block = u64_at(v, at + 1), offset = u64_at(v, at + 2);
  if (!sha || !length || !block || !offset || !hex::is_digits(*sha, chunk_id_digits, hex::Case::lower)) return std::nullopt;
  if (*length < 1 || *length > chunk_max || *block >= blocks.size() || *offset > blocks[*block].raw ||
      *length > blocks[*block].raw - *offset)
    return std::nullopt;
  return Chunk{*sha, static_cast<std::uint32_t>(*length), static_cast<std::uint32_t>(*block),
               static_cast<std::uint32_t>(*offset)};
}

Result<Entry, IndexError> entry_of(const json::Value& v, const std::vector<Block>& blocks) {
  auto path = json::string_field(v, "path");
  auto kind = json::string_field(v, "kind");
  auto mode = json::u64_field(v, "mode");
  if (!path || !kind || !mode || *mode > 07777) return fail(not_an_index);
  if (!inside_path(*path)) return fail(bad_path);
  Entry entry;
  entry.path = *path;
  entry.mode = static_cast<unsigned>(*mode);
  if (*kind == "link") {
    auto target = json::string_field(v, "target");
    if (!target || !target_inside(*path, *target)) return fail(bad_path);
    entry.link = true;
    entry.target = *target;
    return entry;
  }
  if (*kind != "file") return fail(not_an_index);
  auto size = json::u64_field(v, "size");
  auto sha = json::string_field(v, "sha256");
  auto chunks = json::field(v, "chunks");
  if (!size || !sha || !hex::is_64_digits(*sha, hex::Case::lower) || !chunks || !(*chunks)->is_array() || *size > bundle_size_limit)
    return fail(not_an_index);
  entry.size = *size;
  entry.sha256 = *sha;
  std::uint64_t total = 0;
  for (const auto& c : **chunks) {
    auto chunk = chunk_of(c, blocks, entry.sha256, (*chunks)->size() == 1);
    if (!chunk) return fail(not_an_index);
    total += chunk->length;
    entry.chunks.push_back(std::move(*chunk));
  }
  if (total != entry.size) return fail(not_an_index);
  if (const json::Value* patches = json::optional_field(v, "patches")) {
    if (!patches->is_array() || patches->size() > 8) return fail(not_an_index);
    for (const auto& p : *patches) {
      auto base = json::string_field(p, "base");
      auto artifact = wire::read_artifact(p);
      if (!base || !hex::is_64_digits(*base, hex::Case::lower) || !artifact) return fail(not_an_index);
      Patch patch{*base, *artifact, std::nullopt};
      if (json::optional_field(p, "block")) {
        // The same bytes as the artifact, or no use.
        auto block = json::u64_field(p, "block");
        if (!block || *block >= blocks.size() || blocks[*block].sha256 != artifact->sha256 ||
            blocks[*block].length != artifact->size)
          return fail(not_an_index);
        patch.block = static_cast<std::uint32_t>(*block);
      }
      entry.patches.push_back(std::move(patch));
    }
  }
  return entry;
}

}  // namespace

bool inside_path(std::string_view path) {
  if (path.empty() || path.size() > 1024 || path.find('\0') != std::string_view::npos) return false;
  for (auto part : parts_of(path))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

bool target_inside(std::string_view link, std::string_view target) {
  if (target.empty() || target.front() == '/' || target.size() > 1024 || target.find('\0') != std::string_view::npos)
    return false;
  auto depth = static_cast<std::ptrdiff_t>(parts_of(link).size()) - 1;  // folders above the link
  for (auto part : parts_of(target)) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return true;
}

std::string index_text(const BundleIndex& index) {
  json::Ordered doc = json::Ordered::object();
  doc["format"] = 1;
  doc["packs"] = json::Ordered::array();
  for (const auto& p : index.packs) doc["packs"].push_back(wire::artifact_json(p));
  doc["blocks"] = json::Ordered::array();
  for (const auto& b : index.blocks) doc["blocks"].push_back({b.pack, b.offset, b.length, b.raw, b.sha256});
  doc["entries"] = json::Ordered::array();
  for (const auto& e : index.entries) {
    json::Ordered item = json::Ordered::object();
    item["path"] = e.path;
    item["kind"] = e.link ? "link" : "file";
    item["mode"] = e.mode;
    if (e.link) {
      item["target"] = e.target;
    } else {
      item["size"] = e.size;
      item["sha256"] = e.sha256;
      item["chunks"] = json::Ordered::array();
      const bool only = e.chunks.size() == 1 && e.chunks[0].id == e.sha256.substr(0, chunk_id_digits);
      for (const auto& c : e.chunks)
        if (only)
          item["chunks"].push_back({c.length, c.block, c.offset});
        else
          item["chunks"].push_back({c.id, c.length, c.block, c.offset});
      if (!e.patches.empty()) {
        item["patches"] = json::Ordered::array();
        for (const auto& p : e.patches) {
          json::Ordered patch = {{"base", p.base}, {"sha256", p.patch.sha256}, {"size", p.patch.size}};
          if (p.block) patch["block"] = *p.block;
          item["patches"].push_back(std::move(patch));
        }
      }
    }
    doc["entries"].push_back(std::move(item));
  }
  return json::write(doc);
}

Result<BundleIndex, IndexError> read_index(std::string_view text) {
  if (text.size() > index_text_limit) return fail(too_large);
  auto doc = json::parse(text);
  if (!doc) return fail(not_an_index);
  auto format = json::u64_field(*doc, "format");
  auto packs = json::field(*doc, "packs");
  auto blocks = json::field(*doc, "blocks");
  auto entries = json::field(*doc, "entries");
  if (!format || *format != 1 || !packs || !blocks || !entries || !(*packs)->is_array() || !(*blocks)->is_array() ||
      !(*entries)->is_array())
    return fail(not_an_index);
  if ((*entries)->size() > entries_limit) return fail(too_large);
  BundleIndex index;
  for (const auto& p : **packs) {
    auto pack = wire::read_artifact(p);
    if (!pack) return fail(not_an_index);
    index.packs.push_back(std::move(*pack));
  }
  for (const auto& b : **blocks) {
    auto block = block_of(b, index.packs);
    if (!block) return fail(not_an_index);
    index.blocks.push_back(std::move(*block));
  }
  std::unordered_set<std::string> paths;
  std::uint64_t total = 0;
  for (const auto& e : **entries) {
    Entry entry = TRY(entry_of(e, index.blocks));
    total += entry.size;
    if (total > bundle_size_limit) return fail(too_large);
    if (!paths.insert(entry.path).second) return fail(bad_path);
    index.entries.push_back(std::move(entry));
  }
  // Nothing may lie below another entry: a file there would be written through a link, or
  // collide with a file of that name.
  for (const auto& entry : index.entries)
    for (std::size_t slash = entry.path.find('/'); slash != std::string::npos; slash = entry.path.find('/', slash + 1))
      if (paths.contains(entry.path.substr(0, slash))) return fail(bad_path);
  return index;
}

std::vector<std::uint8_t> encode_index(const BundleIndex& index) {
  std::string text = index_text(index);
  return compress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, index_level);
}

Result<BundleIndex, IndexError> decode_index(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > index_wire_limit) return fail(too_large);
  auto text = decompress_bounded(bytes, index_text_limit);
  if (!text) return fail(too_large);
  return read_index({reinterpret_cast<const char*>(text->data()), text->size()});
}

}  // namespace quillmere::delta
