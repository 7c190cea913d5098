// Patches from an earlier file and the bounded frame readers.
#include <gtest/gtest.h>

#include <random>

#include "quillmere/delta/zstd_frames.hpp"

namespace {

using namespace quillmere::delta;

// A fixed seed gives the same bytes on each run, and random bytes hardly compress, so a small
// patch can only come from reusing the base.
std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

TEST(Patch, SmallChangeToALargeFileIsASmallPatchThatRebuildsIt) {
  const auto base = random_bytes(3 << 20, 4);
  auto target = base;
  const auto inserted = random_bytes(64 << 10, 5);
  target.insert(target.begin() + (1 << 20), inserted.begin(), inserted.end());
  target[100] ^= 0xff;
  const auto patch = make_patch(base, target, 19);
  ASSERT_FALSE(patch.empty());
  // The 64 KiB inserted are not in the base and must travel whole. Another 8 KiB are left for
  // references to the base and the changed byte: 72 KiB in all, against a target of over 3 MiB.
  EXPECT_LT(patch.size(), inserted.size() + (8 << 10));

  std::vector<std::uint8_t> out(target.size());
  ASSERT_TRUE(apply_patch(base, patch, out));
  EXPECT_EQ(out, target);

  // A cut patch or an output of the wrong length does not decode.
  std::vector<std::uint8_t> cut(patch.begin(), patch.begin() + static_cast<std::ptrdiff_t>(patch.size() / 2));
  EXPECT_FALSE(apply_patch(base, cut, out));
  std::vector<std::uint8_t> longer(target.size() + 1);
  EXPECT_FALSE(apply_patch(base, patch, longer));
}

TEST(Frames, ReadersHoldTheirLimits) {
  const std::vector<std::uint8_t> text(100'000, 'a');
  const auto frame = compress(text, 3);
  EXPECT_EQ(decompress_exact(frame, text.size()), text);
  // Here the length must match exactly: 99,999 and 100,001 are both refused for a frame of 100,000
  // bytes. decompress_bounded takes its size as an upper limit instead.
  EXPECT_FALSE(decompress_exact(frame, text.size() - 1));
  EXPECT_FALSE(decompress_exact(frame, text.size() + 1));
  EXPECT_EQ(decompress_bounded(frame, text.size()), text);
  EXPECT_FALSE(decompress_bounded(frame, text.size() - 1)) << "a frame that grows past the limit is refused";
  std::vector<std::uint8_t> cut(frame.begin(), frame.end() - 3);
  EXPECT_FALSE(decompress_bounded(cut, text.size()));
  EXPECT_FALSE(decompress_bounded(std::vector<std::uint8_t>{1, 2, 3, 4, 5}, 100));
}

}  // namespace
