// The bundle index: what the release tool writes reads back the same, and an index whose paths
// leave the bundle or repeat, whose pieces do not fit together, or that is too large is refused.
#include <gtest/gtest.h>

#include <functional>

#include "quillmere/delta/bundle_index.hpp"
#include "quillmere/delta/index_head.hpp"
#include "quillmere/delta/zstd_frames.hpp"

namespace {

using namespace quillmere::delta;

// Digests in the form the reader takes, 64 lower-case hex digits. Four different letters make a
// digest that lands in the wrong field show up as a difference.
const std::string a(64, 'a'), b(64, 'b'), c(64, 'c'), d(64, 'd');
// A chunk id has 32 digits, half a full digest; the cases below refuse one of full length.
const std::string id_a(32, 'a'), id_b(32, 'b');

// Builds an index the reader accepts, so that a test can break one rule at a time. Several numbers
// meet their limits exactly, which lets a change of one byte go over.
BundleIndex sample() {
  BundleIndex index;
  index.packs = {{a, 1000}};
  // The blocks fill the pack with nothing to spare: 600 + 400 = 1000. Unpacked they hold 30000 and
  // 20000 bytes, and chunk offsets count within those.
  index.blocks = {{0, 0, 600, 30000, b}, {0, 600, 400, 20000, c}};
  auto file = [](std::string path, unsigned mode, std::uint64_t size, std::string sha, std::vector<Chunk> chunks) {
    Entry e;
    e.path = std::move(path), e.mode = mode, e.size = size, e.sha256 = std::move(sha), e.chunks = std::move(chunks);
    return e;
  };
  // The two chunks add up to the size, 20000 + 5000 = 25000. The second lies in block 1, from 100
  // to 5100.
  Entry exe = file("Contents/MacOS/quillmere", 0755, 25000, d, {{id_a, 20000, 0, 0}, {id_b, 5000, 1, 100}});
  exe.patches = {{c, {b, 77}}};
  // Ends exactly where block 0 does, 20000 + 10000 = 30000.
  Entry plist = file("Contents/Info.plist", 0644, 10000, a, {{id_a, 10000, 0, 20000}});  // its only chunk
  Entry one = file("Contents/Resources/one", 0644, 300, c, {{id_b, 300, 1, 0}});  // one chunk, named
  Entry empty = file("Contents/Resources/empty", 0644, 0, b, {});
  Entry link;
  // The target counts from the link's own folder, so it comes to Contents/MacOS/quillmere, inside
  // the bundle.
  link.path = "Contents/Resources/current", link.link = true, link.mode = 0777, link.target = "../MacOS/quillmere";
  // The tests change entries by position, so this order must stay: 0 is the plist, 1 the
  // executable, 2 the empty file and 3 the link.
  index.entries = {plist, exe, empty, link, one};
  return index;
}

TEST(BundleIndex, ReadsBackWhatWasWritten) {
  const BundleIndex index = sample();
  auto back = decode_index(encode_index(index));
  ASSERT_TRUE(back) << static_cast<int>(back.error());
  EXPECT_EQ(*back, index);
}

TEST(BundleIndex, RefusesPathsThatLeaveTheBundleOrRepeatAndPiecesThatDoNotFit) {
  using Change = std::function<void(BundleIndex&)>;
  // The near misses in numbers: a block length of 401 ends at 600 + 401 = 1001 of 1000, and a
  // chunk offset of 16000 ends at 16000 + 5000 = 21000 of 20000. The target ../../../x climbs
  // three folders from Contents/Resources, which is two deep.
  const std::pair<const char*, Change> cases[] = {
      {"parent part", [](BundleIndex& i) { i.entries[0].path = "Contents/../../x"; }},
      {"absolute", [](BundleIndex& i) { i.entries[0].path = "/etc/passwd"; }},
      {"empty part", [](BundleIndex& i) { i.entries[0].path = "Contents//Info.plist"; }},
      {"dot part", [](BundleIndex& i) { i.entries[0].path = "./Contents/Info.plist"; }},
      {"trailing slash", [](BundleIndex& i) { i.entries[0].path = "Contents/Info.plist/"; }},
      {"repeated", [](BundleIndex& i) { i.entries[2].path = i.entries[0].path; }},
      {"below a file", [](BundleIndex& i) { i.entries[2].path = "Contents/Info.plist/x"; }},
      {"below a link", [](BundleIndex& i) { i.entries[2].path = "Contents/Resources/current/x"; }},
      {"link out", [](BundleIndex& i) { i.entries[3].target = "../../../x"; }},
      {"absolute link", [](BundleIndex& i) { i.entries[3].target = "/bin/sh"; }},
      {"chunks short of the size", [](BundleIndex& i) { i.entries[1].size += 1; }},
      {"chunk past its block", [](BundleIndex& i) { i.entries[1].chunks[1].offset = 16000; }},
      {"chunk of no block", [](BundleIndex& i) { i.entries[1].chunks[1].block = 2; }},
      {"chunk over the maximum", [](BundleIndex& i) { i.entries[0].chunks[0].length = 70000; }},
      {"block past its pack", [](BundleIndex& i) { i.blocks[1].length = 401; }},
      {"block of no pack", [](BundleIndex& i) { i.blocks[1].pack = 1; }},
      {"upper-case digest", [](BundleIndex& i) { i.entries[0].sha256 = std::string(64, 'A'); }},
      {"short digest", [](BundleIndex& i) { i.blocks[0].sha256 = std::string(63, 'b'); }},
      {"full digest as a chunk id", [](BundleIndex& i) { i.entries[1].chunks[0].id = a; }},
      {"empty patch", [](BundleIndex& i) { i.entries[1].patches[0].patch.size = 0; }},
      // Two names one case-insensitive, normalising volume cannot keep apart.
      {"repeated but for case", [](BundleIndex& i) { i.entries[2].path = "contents/INFO.plist"; }},
      {"below a file but for case", [](BundleIndex& i) { i.entries[2].path = "Contents/info.PLIST/x"; }},
      {"composed and decomposed",
       [](BundleIndex& i) {
         i.entries[0].path = "Contents/Resources/caf\u00e9";   // é as one code point
         i.entries[2].path = "Contents/Resources/cafe\u0301";  // e and a combining acute accent
       }},
      {"composed capital and decomposed small",
       [](BundleIndex& i) {
         // Differs from the path below in both case and composition, so the two match only if both
         // are folded.
         i.entries[0].path = "Contents/Resources/\u00c5ngstr\u00f6m";
         i.entries[2].path = "Contents/Resources/a\u030angstro\u0308m";
       }},
      {"group-writable file", [](BundleIndex& i) { i.entries[1].mode = 0775; }},
      {"world-writable file", [](BundleIndex& i) { i.entries[0].mode = 0646; }},
  };
  for (const auto& [name, change] : cases) {
    // A new sample for each case keeps one change from hiding another. The text goes straight to
    // read_index, with no compression in between.
    BundleIndex index = sample();
    change(index);
    EXPECT_FALSE(read_index(index_text(index))) << name;
  }
}

// The opposite check: folding that went too far, by dropping accents or splitting ligatures, would
// refuse bundles whose files can live side by side.
TEST(BundleIndex, NamesThatStayApartOnACaseInsensitiveVolumeAreKept) {
  const std::pair<const char*, const char*> apart[] = {
      {"Contents/Resources/caf\u00e9", "Contents/Resources/caf\u00e8"},  // two accents
      {"Contents/Resources/\u00e6", "Contents/Resources/ae"},           // a ligature is a letter of its own
      {"Contents/Resources/a1", "Contents/Resources/a2"},
  };
  for (const auto& [one, other] : apart) {
    BundleIndex index = sample();
    index.entries[0].path = one;
    index.entries[2].path = other;
    EXPECT_TRUE(read_index(index_text(index))) << one << " and " << other;
  }
  EXPECT_EQ(folded_path("\u00c9t\u00c9"), folded_path("e\u0301te\u0301"));
}

TEST(IndexHead, ReadsBackAndHoldsItsLimits) {
  const IndexHead head{{a, 5000}, {b, 90000}, {{c, {d, 300}}}};
  EXPECT_EQ(read_head(head_text(head)), head);
  IndexHead big_index = head;
  big_index.index.size = index_wire_limit + 1;
  IndexHead big_text = head;
  big_text.text.size = index_text_limit + 1;
  IndexHead bad_base = head;
  bad_base.patches[0].base = std::string(64, 'G');
  for (const IndexHead& h : {big_index, big_text, bad_base}) EXPECT_FALSE(read_head(head_text(h)));
  EXPECT_FALSE(read_head(std::string(head_limit + 1, ' ')));
}

TEST(BundleIndex, RefusesOversizedAndUndecodableWireForms) {
  // A run of one byte compresses to very little, so the wire form stays short while its text is
  // one byte over index_text_limit.
  const std::vector<std::uint8_t> spaces(index_text_limit + 1, ' ');
  EXPECT_FALSE(decode_index(compress(spaces, 1))) << "more JSON than the limit";
  EXPECT_FALSE(decode_index(std::vector<std::uint8_t>(index_wire_limit + 1, 0)));
  auto wire = encode_index(sample());
  wire.resize(wire.size() - 1);
  EXPECT_FALSE(decode_index(wire));
  const std::string unknown_format = R"({"format":2,"packs":[],"blocks":[],"entries":[]})";
  EXPECT_FALSE(read_index(unknown_format));
  // JSON parsers often keep just one of two equal keys without a word, so two readers could
  // disagree on what such an index says.
  const std::string duplicated_key = R"({"format":1,"packs":[],"packs":[],"blocks":[],"entries":[]})";
  EXPECT_FALSE(read_index(duplicated_key));
}

}  // namespace
