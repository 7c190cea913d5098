// Text: measured dimensions against the drawn ink, and fonts from bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/gfx/gfx.hpp"
#include "support_window.hpp"

using gfx_test::at;

namespace {
// Draws strings in white on black, finds the box of lit pixels in the read-back frame, and checks
// it against the box that measuring predicted. Further cases check that measurements scale in
// proportion, and that a font loaded from bytes measures differently from the default one.
struct Ink {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// Red alone is enough for white text on black, and the threshold of 40 drops the faintest
// antialiased pixels. With no ink, left stays above right.
Ink ink_of(const gfx::Image& image) {
  Ink ink;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (at(image, x, y).r > 40) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}
}  // namespace

TEST(GfxText, MeasuredBoxMatchesTheDrawnInk) {
  struct Case {
    const char* text;
    std::uint16_t size;
    float scale;
  };
  // Size times scale gives 32, 21 and 27, so enlarging and shrinking are both covered.
  const Case cases[] = {{"Quillmere", 32, 1}, {"Log in to Quill", 42, 0.5f}, {"jumpy (ok)", 18, 1.5f}};
  for (const auto& c : cases) {
    const float x = 10, baseline = 70;
    const gfx::TextDimensions size = gfx::measure_text(c.text, nullptr, c.size, c.scale);
    gfx::set_default_camera();
    gfx::clear_background(gfx::BLACK);
    const gfx::TextDimensions drawn =
        gfx::draw_text(c.text, x, baseline, {.font_size = c.size, .font_scale = c.scale, .colour = gfx::WHITE});
    const Ink ink = ink_of(gfx::read_screen());
    SCOPED_TRACE(c.text);
    EXPECT_FLOAT_EQ(drawn.width, size.width);
    // The pen's travel includes the side bearings: the ink ends within a few pixels of it.
    EXPECT_NEAR(ink.left, x, 3);
    // right is the last lit column, so one is added to get the edge: with x = 10 and a width of
    // 100, ink ending in column 109 matches exactly.
    EXPECT_NEAR(ink.right + 1, x + size.width, 3);
    // offset_y is the distance from the baseline up to the top of the box, and y grows downwards,
    // hence the subtraction.
    EXPECT_NEAR(ink.top, baseline - size.offset_y, 1.5);
    EXPECT_NEAR(ink.bottom + 1, baseline - size.offset_y + size.height, 1.5);
  }
}

TEST(GfxText, MeasureScalesLinearlyAndEmptyTextIsEmpty) {
  const gfx::TextDimensions one = gfx::measure_text("Drag to rotate", nullptr, 26, 1);
  const gfx::TextDimensions half = gfx::measure_text("Drag to rotate", nullptr, 26, 0.5f);
  // Without this, widths that were all zero would pass the halving checks below.
  EXPECT_GT(one.width, 100);
  EXPECT_FLOAT_EQ(half.width, one.width / 2);
  EXPECT_FLOAT_EQ(half.height, one.height / 2);
  EXPECT_FLOAT_EQ(half.offset_y, one.offset_y / 2);
  const gfx::TextDimensions empty = gfx::measure_text("", nullptr, 26, 1);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 0);
  EXPECT_GT(gfx::measure_text(" ", nullptr, 26, 1).width, 0);  // a space advances without ink
}

TEST(GfxText, FontsLoadFromBytesAndRefuseOthers) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  auto bold = gfx::load_ttf_font(bytes);
  ASSERT_TRUE(bold);
  bold->warm("abc", 20);
  // Bold glyphs are wider than the default font's.
  EXPECT_GT(gfx::measure_text("Welcome, wizard", &*bold, 20, 1).width,
            gfx::measure_text("Welcome, wizard", nullptr, 20, 1).width);
  const std::vector<std::uint8_t> junk(4096, 7);
  EXPECT_FALSE(gfx::load_ttf_font(junk));
  EXPECT_FALSE(gfx::load_ttf_font_file("/nonexistent/font.ttf"));
}
