// PNG encoding, decoding and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gfx/gfx.hpp"
#include "support/temp_dir.hpp"

namespace {
// Round-trips pictures through the PNG encoder and decoder, both by way of a file and purely in
// memory, and compares the raw RGBA bytes. One picture is computed, the other is read back from
// the frame being drawn. Malformed data and an unusable path must be reported as failure.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(GfxPng, SavedPictureReadsBackIdentical) {
  gfx::Image image{37, 23, {}};  // odd sizes, every byte different from its neighbours
  // The cast wraps modulo 256: i = 36 gives 254 and i = 37 gives 261, stored as 5. The i / 13 term
  // keeps the pattern from repeating every 256 bytes.
  for (int i = 0; i < 37 * 23 * 4; ++i) image.rgba.push_back(static_cast<std::uint8_t>(i * 7 + i / 13));
  const TempDir scratch("png");
  const auto& folder = scratch.path();
  const auto path = folder / "picture.png";
  ASSERT_TRUE(gfx::save_png(image, path));
  auto decoded = gfx::decode_png(read_file(path));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 37);
  EXPECT_EQ(decoded->height, 23);
  EXPECT_EQ(decoded->rgba, image.rgba);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temporary left
}

TEST(GfxPng, ScreenReadBackSavesAsDrawn) {
  gfx::set_default_camera();
  gfx::clear_background(gfx::colour_bytes(12, 34, 56));
  gfx::draw_circle(50, 50, 30, gfx::colour_bytes(200, 100, 0));
  const gfx::Image screen = gfx::read_screen();
  auto bytes = gfx::encode_png(screen);
  ASSERT_TRUE(bytes);
  auto decoded = gfx::decode_png(*bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->rgba, screen.rgba);
}

TEST(GfxPng, BadInputIsRefused) {
  // The eight signature bytes are right, but three more cannot hold even a chunk header.
  const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
  EXPECT_FALSE(gfx::decode_png(junk));
  EXPECT_FALSE(gfx::decode_png({}));
  // A 4 by 4 RGBA picture needs 64 bytes, not 10.
  EXPECT_FALSE(gfx::encode_png(gfx::Image{4, 4, std::vector<std::uint8_t>(10)}));
  EXPECT_FALSE(gfx::save_png(gfx::Image{1, 1, {1, 2, 3, 4}}, "/nonexistent-folder/x.png"));
}
