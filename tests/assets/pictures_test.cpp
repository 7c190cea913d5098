// Sizes and formats of the embedded pictures, the icon container and the studio glyphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/art.hpp"
#include "dev_paths.hpp"
#include "picture.hpp"

namespace asset_test {
namespace {

namespace fs = std::filesystem;

TEST(Pictures, BackgroundIsAnOpaqueRgbPngOfThePaintingsSize) {
  Header h = png_header(art::background_png());
  EXPECT_EQ(h.width, 1586u);
  EXPECT_EQ(h.height, 992u);
  EXPECT_EQ(h.bit_depth, 8);
  EXPECT_EQ(h.colour_type, 2);
  Picture p = decode(art::background_png());
  ASSERT_EQ(p.width, 1586);
  ASSERT_EQ(p.height, 992);
}

TEST(Pictures, LogoIsGoldLettersWithADarkRimOnATransparentGround) {
  Header h = png_header(art::logo_png());
  EXPECT_EQ(h.width, 1100u);
  EXPECT_EQ(h.height, 440u);
  EXPECT_EQ(h.bit_depth, 8);
  EXPECT_EQ(h.colour_type, 6);
  Picture p = decode(art::logo_png());
  ASSERT_EQ(p.width, 1100);
  for (auto [x, y] : {std::pair{0, 0}, {1099, 0}, {0, 439}, {1099, 439}, {550, 2}, {550, 437}})
    EXPECT_EQ(p.at(x, y).a, 0.0f) << x << "," << y;
  // Opaque letter pixels are gold to cream (red over green over blue); the half-transparent
  // pixels around them are mostly the dark rim.
  int opaque = 0, warm = 0, fringe = 0, dark_fringe = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      Colour c = p.at(x, y);
      if (c.a == 1.0f && c.luminance() > 0.5f) {
        ++opaque;
        warm += c.r >= c.g && c.g > c.b;
      } else if (c.a > 0.3f && c.a < 0.9f) {
        ++fringe;
        dark_fringe += c.luminance() < 0.15f;
      }
    }
  EXPECT_GT(opaque, 40000);
  EXPECT_GT(warm, opaque * 95 / 100);
  EXPECT_GT(fringe, 5000);
  EXPECT_GT(dark_fringe, fringe * 8 / 10);
}

TEST(Pictures, IconPixelsAreSquareRgbaAtTheThreeSizes) {
  for (int size : {16, 32, 64}) {
    art::Bytes px = art::icon_pixels(size);
    ASSERT_EQ(px.size(), std::size_t(size * size * 4)) << size;
    auto alpha = [&](int x, int y) { return px[(std::size_t(y) * size + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << size;  // rounded corners
    EXPECT_EQ(alpha(size - 1, size - 1), 0) << size;
    EXPECT_EQ(alpha(size / 2, size / 2), 255) << size;
  }
  for (int size : {0, 8, 17, 128, -16}) EXPECT_TRUE(art::icon_pixels(size).empty()) << size;
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t i) {
  return std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 | std::uint32_t(b[i + 2]) << 8 | b[i + 3];
}

// The icon file the bundles carry. macOS looks an application icon up at 16, 32, 128, 256 and
// 512 points, each at one and two pixels per point, by these entry types.
TEST(Pictures, IcnsHoldsEverySizeMacosAsksForAsPngEntries) {
  std::ifstream in(fs::path(dev::build_dir) / "generated" / "Quillmere.icns", std::ios::binary);
  std::vector<std::uint8_t> icns{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  EXPECT_EQ(be32(icns, 4), icns.size());
  std::map<std::string, Picture> entries;
  for (std::size_t at = 8; at < icns.size();) {
    ASSERT_LE(at + 8, icns.size());
    std::uint32_t length = be32(icns, at + 4);
    ASSERT_GE(length, 8u);
    ASSERT_LE(at + length, icns.size());
    std::string type(icns.begin() + at, icns.begin() + at + 4);
    EXPECT_FALSE(entries.count(type)) << type << " twice";
    entries[type] = decode(std::span(icns).subspan(at + 8, length - 8));
    at += length;
  }
  const std::pair<const char*, int> expected[] = {
      {"icp4", 16},  {"ic11", 32},  {"icp5", 32},  {"ic12", 64},  {"ic07", 128},
      {"ic13", 256}, {"ic08", 256}, {"ic14", 512}, {"ic09", 512}, {"ic10", 1024}};
  EXPECT_EQ(entries.size(), std::size(expected));
  for (auto [type, size] : expected) {
    ASSERT_TRUE(entries.count(type)) << type;
    const Picture& p = entries[type];
    ASSERT_EQ(p.width, size) << type;
    ASSERT_EQ(p.height, size) << type;
    // The same tile at every size: a rounded corner, an opaque top edge and centre.
    auto alpha = [&](float x, float y) { return p.at(int(x * size), int(y * size)).a; };
    EXPECT_EQ(alpha(0.06f, 0.06f), 0.0f) << type;
    EXPECT_EQ(alpha(0.5f, 0.06f), 1.0f) << type;
    EXPECT_EQ(alpha(0.5f, 0.5f), 1.0f) << type;
    if (size <= 64) {
      art::Bytes raw = art::icon_pixels(size);
      EXPECT_TRUE(std::equal(raw.begin(), raw.end(), p.rgba.begin(), p.rgba.end())) << type << " differs from icon_pixels";
    }
  }
}

TEST(Pictures, StudioGlyphsAreFiveDistinctFiveByEightBlocks) {
  const auto& glyphs = art::studio_glyphs();
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    int cells = 0;
    for (std::uint32_t row : glyphs[g]) {
      EXPECT_LT(row, 32u) << "glyph " << g << " uses a bit left of bit 4";
      cells += __builtin_popcount(row);
    }
    EXPECT_GE(cells, 12) << "glyph " << g;
    // A glyph fills its whole box: something in its top and bottom rows, leftmost and rightmost columns.
    std::uint32_t all = 0;
    for (std::uint32_t row : glyphs[g]) all |= row;
    EXPECT_TRUE(glyphs[g].front() && glyphs[g].back()) << "glyph " << g;
    EXPECT_EQ(all, 0b11111u) << "glyph " << g;
    for (std::size_t h = 0; h < g; ++h) EXPECT_NE(glyphs[g], glyphs[h]);
  }
}

}  // namespace
}  // namespace asset_test
