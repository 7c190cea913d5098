/*
 * Writes and reads the index of a bundle: the packs, the blocks that lie in them, and the entries
 * whose files are made of chunks of those blocks. encode_index compresses what index_text writes;
 * decode_index decompresses within a limit and hands the text to read_index, which refuses
 * whatever does not fit together. Packs are read first, then blocks, then entries, since each step
 * checks its numbers against the list before it. Writer and reader share the positions inside the
 * block and chunk arrays, so a change to one needs the same change in the other.
 */
#include "quillmere/delta/bundle_index.hpp"

#include <algorithm>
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

// Latin-1 Supplement and Latin Extended-A letters (U+00C0-U+017F), each as its lower-case
// letter in canonical decomposition (a base letter and combining marks); generated from the
// Unicode character database. Letters without a decomposition map to their lower case.
struct Folding {
  char32_t code;
  // UTF-8 bytes ended by a zero, appended as they are by folded_path.
  const char* key;
};
// Must stay sorted by code, as folded_path searches it by halves. A letter without a row, such as
// one that is already lower case and has no decomposition, is copied unchanged.
constexpr Folding latin_foldings[] = {
    {0x00C0, "\x61\xcc\x80"},
    {0x00C1, "\x61\xcc\x81"},
    {0x00C2, "\x61\xcc\x82"},
    {0x00C3, "\x61\xcc\x83"},
    {0x00C4, "\x61\xcc\x88"},
    {0x00C5, "\x61\xcc\x8a"},
    {0x00C6, "\xc3\xa6"},
    {0x00C7, "\x63\xcc\xa7"},
    {0x00C8, "\x65\xcc\x80"},
    {0x00C9, "\x65\xcc\x81"},
    {0x00CA, "\x65\xcc\x82"},
    {0x00CB, "\x65\xcc\x88"},
    {0x00CC, "\x69\xcc\x80"},
    {0x00CD, "\x69\xcc\x81"},
    {0x00CE, "\x69\xcc\x82"},
    {0x00CF, "\x69\xcc\x88"},
    {0x00D0, "\xc3\xb0"},
    {0x00D1, "\x6e\xcc\x83"},
    {0x00D2, "\x6f\xcc\x80"},
    {0x00D3, "\x6f\xcc\x81"},
    {0x00D4, "\x6f\xcc\x82"},
    {0x00D5, "\x6f\xcc\x83"},
    {0x00D6, "\x6f\xcc\x88"},
    {0x00D8, "\xc3\xb8"},
    {0x00D9, "\x75\xcc\x80"},
    {0x00DA, "\x75\xcc\x81"},
    {0x00DB, "\x75\xcc\x82"},
    {0x00DC, "\x75\xcc\x88"},
    {0x00DD, "\x79\xcc\x81"},
    {0x00DE, "\xc3\xbe"},
    {0x00E0, "\x61\xcc\x80"},
    {0x00E1, "\x61\xcc\x81"},
    {0x00E2, "\x61\xcc\x82"},
    {0x00E3, "\x61\xcc\x83"},
    {0x00E4, "\x61\xcc\x88"},
    {0x00E5, "\x61\xcc\x8a"},
    {0x00E7, "\x63\xcc\xa7"},
    {0x00E8, "\x65\xcc\x80"},
    {0x00E9, "\x65\xcc\x81"},
    {0x00EA, "\x65\xcc\x82"},
    {0x00EB, "\x65\xcc\x88"},
    {0x00EC, "\x69\xcc\x80"},
    {0x00ED, "\x69\xcc\x81"},
    {0x00EE, "\x69\xcc\x82"},
    {0x00EF, "\x69\xcc\x88"},
    {0x00F1, "\x6e\xcc\x83"},
    {0x00F2, "\x6f\xcc\x80"},
    {0x00F3, "\x6f\xcc\x81"},
    {0x00F4, "\x6f\xcc\x82"},
    {0x00F5, "\x6f\xcc\x83"},
    {0x00F6, "\x6f\xcc\x88"},
    {0x00F9, "\x75\xcc\x80"},
    {0x00FA, "\x75\xcc\x81"},
    {0x00FB, "\x75\xcc\x82"},
    {0x00FC, "\x75\xcc\x88"},
    {0x00FD, "\x79\xcc\x81"},
    {0x00FF, "\x79\xcc\x88"},
    {0x0100, "\x61\xcc\x84"},
    {0x0101, "\x61\xcc\x84"},
    {0x0102, "\x61\xcc\x86"},
    {0x0103, "\x61\xcc\x86"},
    {0x0104, "\x61\xcc\xa8"},
    {0x0105, "\x61\xcc\xa8"},
    {0x0106, "\x63\xcc\x81"},
    {0x0107, "\x63\xcc\x81"},
    {0x0108, "\x63\xcc\x82"},
    {0x0109, "\x63\xcc\x82"},
    {0x010A, "\x63\xcc\x87"},
    {0x010B, "\x63\xcc\x87"},
    {0x010C, "\x63\xcc\x8c"},
    {0x010D, "\x63\xcc\x8c"},
    {0x010E, "\x64\xcc\x8c"},
    {0x010F, "\x64\xcc\x8c"},
    {0x0110, "\xc4\x91"},
    {0x0112, "\x65\xcc\x84"},
    {0x0113, "\x65\xcc\x84"},
    {0x0114, "\x65\xcc\x86"},
    {0x0115, "\x65\xcc\x86"},
    {0x0116, "\x65\xcc\x87"},
    {0x0117, "\x65\xcc\x87"},
    {0x0118, "\x65\xcc\xa8"},
    {0x0119, "\x65\xcc\xa8"},
    {0x011A, "\x65\xcc\x8c"},
    {0x011B, "\x65\xcc\x8c"},
    {0x011C, "\x67\xcc\x82"},
    {0x011D, "\x67\xcc\x82"},
    {0x011E, "\x67\xcc\x86"},
    {0x011F, "\x67\xcc\x86"},
    {0x0120, "\x67\xcc\x87"},
    {0x0121, "\x67\xcc\x87"},
    {0x0122, "\x67\xcc\xa7"},
    {0x0123, "\x67\xcc\xa7"},
    {0x0124, "\x68\xcc\x82"},
    {0x0125, "\x68\xcc\x82"},
    {0x0126, "\xc4\xa7"},
    {0x0128, "\x69\xcc\x83"},
    {0x0129, "\x69\xcc\x83"},
    {0x012A, "\x69\xcc\x84"},
    {0x012B, "\x69\xcc\x84"},
    {0x012C, "\x69\xcc\x86"},
    {0x012D, "\x69\xcc\x86"},
    {0x012E, "\x69\xcc\xa8"},
    {0x012F, "\x69\xcc\xa8"},
    {0x0130, "\x69\xcc\x87"},
    {0x0132, "\xc4\xb3"},
    {0x0134, "\x6a\xcc\x82"},
    {0x0135, "\x6a\xcc\x82"},
    {0x0136, "\x6b\xcc\xa7"},
    {0x0137, "\x6b\xcc\xa7"},
    {0x0139, "\x6c\xcc\x81"},
    {0x013A, "\x6c\xcc\x81"},
    {0x013B, "\x6c\xcc\xa7"},
    {0x013C, "\x6c\xcc\xa7"},
    {0x013D, "\x6c\xcc\x8c"},
    {0x013E, "\x6c\xcc\x8c"},
    {0x013F, "\xc5\x80"},
    {0x0141, "\xc5\x82"},
    {0x0143, "\x6e\xcc\x81"},
    {0x0144, "\x6e\xcc\x81"},
    {0x0145, "\x6e\xcc\xa7"},
    {0x0146, "\x6e\xcc\xa7"},
    {0x0147, "\x6e\xcc\x8c"},
    {0x0148, "\x6e\xcc\x8c"},
    {0x014A, "\xc5\x8b"},
    {0x014C, "\x6f\xcc\x84"},
    {0x014D, "\x6f\xcc\x84"},
    {0x014E, "\x6f\xcc\x86"},
    {0x014F, "\x6f\xcc\x86"},
    {0x0150, "\x6f\xcc\x8b"},
    {0x0151, "\x6f\xcc\x8b"},
    {0x0152, "\xc5\x93"},
    {0x0154, "\x72\xcc\x81"},
    {0x0155, "\x72\xcc\x81"},
    {0x0156, "\x72\xcc\xa7"},
    {0x0157, "\x72\xcc\xa7"},
    {0x0158, "\x72\xcc\x8c"},
    {0x0159, "\x72\xcc\x8c"},
    {0x015A, "\x73\xcc\x81"},
    {0x015B, "\x73\xcc\x81"},
    {0x015C, "\x73\xcc\x82"},
    {0x015D, "\x73\xcc\x82"},
    {0x015E, "\x73\xcc\xa7"},
    {0x015F, "\x73\xcc\xa7"},
    {0x0160, "\x73\xcc\x8c"},
    {0x0161, "\x73\xcc\x8c"},
    {0x0162, "\x74\xcc\xa7"},
    {0x0163, "\x74\xcc\xa7"},
    {0x0164, "\x74\xcc\x8c"},
    {0x0165, "\x74\xcc\x8c"},
    {0x0166, "\xc5\xa7"},
    {0x0168, "\x75\xcc\x83"},
    {0x0169, "\x75\xcc\x83"},
    {0x016A, "\x75\xcc\x84"},
    {0x016B, "\x75\xcc\x84"},
    {0x016C, "\x75\xcc\x86"},
    {0x016D, "\x75\xcc\x86"},
    {0x016E, "\x75\xcc\x8a"},
    {0x016F, "\x75\xcc\x8a"},
    {0x0170, "\x75\xcc\x8b"},
    {0x0171, "\x75\xcc\x8b"},
    {0x0172, "\x75\xcc\xa8"},
    {0x0173, "\x75\xcc\xa8"},
    {0x0174, "\x77\xcc\x82"},
    {0x0175, "\x77\xcc\x82"},
    {0x0176, "\x79\xcc\x82"},
    {0x0177, "\x79\xcc\x82"},
    {0x0178, "\x79\xcc\x88"},
    {0x0179, "\x7a\xcc\x81"},
    {0x017A, "\x7a\xcc\x81"},
    {0x017B, "\x7a\xcc\x87"},
    {0x017C, "\x7a\xcc\x87"},
    {0x017D, "\x7a\xcc\x8c"},
    {0x017E, "\x7a\xcc\x8c"},
};

// The next code point of UTF-8 text from `at` when it is ASCII or U+00C0-U+017F; otherwise a
// value past every code point, `at` moved past one byte.
char32_t next_code(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // A lead at the very end of the text, or one without a continuation byte after it, falls through
  // and is taken as a single byte, so broken UTF-8 neither reads past the end nor stops the walk.
  if (lead == 0xC3 || lead == 0xC4 || lead == 0xC5) {  // the only leads of U+00C0-U+017F
    if (at + 1 < text.size() && (byte(at + 1) & 0xC0) == 0x80) {
      // Five bits from the lead and six from the next byte: C3 89 gives 3 << 6 | 9, which is
      // U+00C9.
      char32_t code = static_cast<char32_t>(((lead & 0x1F) << 6) | (byte(at + 1) & 0x3F));
      at += 2;
      return code;
    }
  }
  ++at;
  // 0x110000 and up lies behind the last row of the table, so the search finds nothing and the
  // caller copies the byte as it stands. Longer UTF-8 sequences pass through this way, byte by
  // byte.
  return lead < 0x80 ? lead : 0x110000 + lead;
}

}  // namespace

// Gives the form in which read_index compares paths, not one to write to disk. Composed and
// decomposed spellings meet: C3 89 becomes 65 CC 81 through the table, and "E" followed by CC 81
// becomes the same, its letter lowered and the mark copied. Slashes are kept, so the result still
// splits into the same folders.
std::string folded_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t at = 0; at < path.size();) {
    // next_code moves `at`, so the start is kept to copy the original bytes when no folding
    // applies.
    const std::size_t from = at;
    const char32_t code = next_code(path, at);
    if (code >= 'A' && code <= 'Z') {
      out.push_back(static_cast<char>(code - 'A' + 'a'));
      continue;
    }
    const auto found = std::lower_bound(std::begin(latin_foldings), std::end(latin_foldings), code,
                                        [](const Folding& f, char32_t c) { return f.code < c; });
    if (found != std::end(latin_foldings) && found->code == code)
      out += found->key;
    else
      out.append(path.substr(from, at - from));
  }
  return out;
}

namespace {

// Keeps empty parts, which inside_path relies on to refuse stray slashes: "/a" gives "" and "a",
// "a/" gives "a" and "", and an empty path gives one empty part. The loop runs while start equals
// the size for the sake of that last part. The views point into `path` and must not outlive it.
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

// Nothing for a value that is not an array, is too short or holds something else at `i`, so
// callers can ask for every position first and check once afterwards.
std::optional<std::uint64_t> u64_at(const json::Value& array, std::size_t i) {
  if (!array.is_array() || i >= array.size()) return std::nullopt;
  auto v = json::as_u64(array[i]);
  return v ? std::optional(*v) : std::nullopt;
}

std::optional<std::string> string_at(const json::Value& array, std::size_t i) {
  if (!array.is_array() || i >= array.size() || !array[i].is_string()) return std::nullopt;
  return array[i].get<std::string>();
}

// Reads [pack, offset, length, raw, sha256], the order index_text writes. The block must lie
// wholly inside a pack already read.
std::optional<Block> block_of(const json::Value& v, const std::vector<ArtifactRecord>& packs) {
  auto pack = u64_at(v, 0), offset = u64_at(v, 1), length = u64_at(v, 2), raw = u64_at(v, 3);
  auto sha = string_at(v, 4);
  if (!pack || !offset || !length || !raw || !sha || v.size() != 5 || !hex::is_64_digits(*sha, hex::Case::lower)) return std::nullopt;
  // Comparing the offset with size - length avoids a sum that could wrap; length <= size is tested
  // first so the subtraction cannot wrap either. In a pack of 100 bytes a block of 30 may start at
  // 70 at most.
  if (*pack >= packs.size() || *length < 1 || *length > packs[*pack].size || *offset > packs[*pack].size - *length)
    return std::nullopt;
  // Both limits are tested on the 64-bit values, before the casts below narrow them.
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
  // The short form leaves out the id because it equals the first digits of the file's own digest;
  // index_text uses that form only when this holds.
  auto sha = named ? string_at(v, 0) : std::optional(file_sha.substr(0, chunk_id_digits));
  auto length = u64_at(v, at), block = u64_at(v, at + 1), offset = u64_at(v, at + 2);
  if (!sha || !length || !block || !offset || !hex::is_digits(*sha, chunk_id_digits, hex::Case::lower)) return std::nullopt;
  // The chunk's range is measured in the block's raw size, not in its length inside the pack, and
  // is compared by subtraction for the same reason as in block_of.
  if (*length < 1 || *length > chunk_max || *block >= blocks.size() || *offset > blocks[*block].raw ||
      *length > blocks[*block].raw - *offset)
    return std::nullopt;
  return Chunk{*sha, static_cast<std::uint32_t>(*length), static_cast<std::uint32_t>(*block),
               static_cast<std::uint32_t>(*offset)};
}

// Turns one item into an entry, or tells why not: bad_path for a path or link target that breaks
// the rules, not_an_index for the rest. The blocks must already be complete, as chunks and patches
// are checked against them.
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
    // The target is judged from where the link lies, so the path has to have passed inside_path
    // before.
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
  // A file others may write could be changed under the player's game.
  if (entry.mode & 022) return fail(not_an_index);
  entry.size = *size;
  entry.sha256 = *sha;
  // The chunk lengths must add up to the size exactly. An empty file therefore has an empty chunk
  // list, as a chunk of length 0 is refused.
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
      // A patch without a block is fine; one that names a block must name it correctly, or the
      // whole index is refused.
      if (json::optional_field(p, "block")) {
        // The same bytes as the artifact, or no use.
        auto block = json::u64_field(p, "block");
        // The artifact's size is compared with the block's length in the pack, not with its raw
        // size.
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

// Refusing empty parts rules out absolute paths, doubled slashes and a slash at the end in one
// test. The limit of 1024 counts bytes, not letters.
bool inside_path(std::string_view path) {
  if (path.empty() || path.size() > 1024 || path.find('\0') != std::string_view::npos) return false;
  for (auto part : parts_of(path))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

// Follows the target by its text alone, counting folders, without looking at the disk. For the
// link "a/b/l" the depth starts at 2: "../../x" goes 1, 0, 1 and passes, while "../../../x"
// reaches -1 and is refused.
bool target_inside(std::string_view link, std::string_view target) {
  if (target.empty() || target.front() == '/' || target.size() > 1024 || target.find('\0') != std::string_view::npos)
    return false;
  // Signed, so that the count can fall below zero and be noticed.
  auto depth = static_cast<std::ptrdiff_t>(parts_of(link).size()) - 1;  // folders above the link
  for (auto part : parts_of(target)) {
    if (part == "..") {
      // Tested at every step, not at the end: a target that leaves the bundle and comes back in is
      // refused too.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return true;
}

// Writes the text read_index takes back. It checks nothing itself, so an index that breaks the
// reader's rules is written all the same and refused on reading.
std::string index_text(const BundleIndex& index) {
  json::Ordered doc = json::Ordered::object();
  doc["format"] = 1;
  doc["packs"] = json::Ordered::array();
  for (const auto& p : index.packs) doc["packs"].push_back(wire::artifact_json(p));
  doc["blocks"] = json::Ordered::array();
  // The positions are those block_of reads.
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
      // One chunk alone is not enough for the short form: its id must also be what chunk_of would
      // derive from the file's digest, or reading would give the chunk another id.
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
          // Asks whether a block is set, not whether it is nonzero: block 0 is the first block.
          if (p.block) patch["block"] = *p.block;
          item["patches"].push_back(std::move(patch));
        }
      }
    }
    doc["entries"].push_back(std::move(item));
  }
  return json::write(doc);
}

// Builds the index only from parts that pass their checks; the first that fails ends the reading
// with its error, and no partial index is given out.
Result<BundleIndex, IndexError> read_index(std::string_view text) {
  // Tested before parsing, so that the size of the text bounds the parser's work.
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
  // Paths as a case-insensitive, normalising file system (APFS) sees them: two that differ only
  // there would be one file on the player's disk.
  std::unordered_set<std::string> paths;
  std::uint64_t total = 0;
  for (const auto& e : **entries) {
    Entry entry = TRY(entry_of(e, index.blocks));
    total += entry.size;
    // Tested after each addition. entry_of has already held each size to the same limit, so the
    // sum is stopped before it can grow past twice that.
    if (total > bundle_size_limit) return fail(too_large);
    // insert reports false when the folded path is already there, so "A.txt" beside "a.txt" is
    // refused, as is the same path twice.
    if (!paths.insert(folded_path(entry.path)).second) return fail(bad_path);
    index.entries.push_back(std::move(entry));
  }
  // Nothing may lie below another entry: a file there would be written through a link, or
  // collide with a file of that name.
  for (const auto& entry : index.entries) {
    const std::string path = folded_path(entry.path);
    // Looks up each folder above the entry but not the entry itself: for "a/b/c" these are "a" and
    // "a/b". Folders are thus implied by the paths below them and have no entries of their own.
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
      if (paths.contains(path.substr(0, slash))) return fail(bad_path);
  }
  return index;
}

std::vector<std::uint8_t> encode_index(const BundleIndex& index) {
  std::string text = index_text(index);
  return compress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, index_level);
}

// Two limits guard the two sizes: one on the bytes as they came, one on the text they unpack to,
// since a small input can unpack to a very large one.
Result<BundleIndex, IndexError> decode_index(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > index_wire_limit) return fail(too_large);
  auto text = decompress_bounded(bytes, index_text_limit);
  // Every failure to decompress is answered as too_large, damaged input included; not_an_index
  // comes only from read_index.
  if (!text) return fail(too_large);
  return read_index({reinterpret_cast<const char*>(text->data()), text->size()});
}

}  // namespace quillmere::delta
