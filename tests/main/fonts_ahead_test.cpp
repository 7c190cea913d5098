// The screen's fonts, found and rasterised on a thread of their own while the window opens.
#include <gtest/gtest.h>

#include <cstdint>

#include "main/fonts_ahead.hpp"
#include "platform/gfx/font_cache.hpp"

namespace {

// Whether the printable ASCII characters of this font are in its glyph cache at this bitmap size.
bool warmed(const gfx::Font& font, std::uint16_t pixels) {
  const auto& sizes = font.handle()->sizes;
  const auto found = sizes.find(pixels);
  if (found == sizes.end()) return false;
  for (char c = ' '; c <= '~'; ++c)
    if (!found->second->ascii[static_cast<unsigned char>(c)].ready) return false;
  return true;
}

TEST(FontsAhead, FontsComeRasterisedAtTheScaleTheWindowTold) {
  app::FontsAhead ahead;
  ASSERT_TRUE(ahead.started());
  ahead.scale_known(1.5f);
  const screen::Fonts fonts = ahead.take(1.5f);
  ASSERT_TRUE(fonts.art.sans && fonts.art.sans_bold);
  EXPECT_TRUE(warmed(*fonts.art.sans, 36));       // 24 x 1.5
  EXPECT_TRUE(warmed(*fonts.art.sans_bold, 18));  // 12 x 1.5
  EXPECT_TRUE(warmed(gfx::default_font(), 63));   // 42 x 1.5
  EXPECT_FALSE(warmed(*fonts.art.sans, 12));      // nothing for a scale that was not asked for
  EXPECT_TRUE(fonts.heading.has_value());
}

TEST(FontsAhead, AScaleChangedSinceTheWindowOpenedIsWarmedToo) {
  app::FontsAhead ahead;
  ahead.scale_known(1);
  const screen::Fonts fonts = ahead.take(2);
  ASSERT_TRUE(fonts.art.sans);
  EXPECT_TRUE(warmed(*fonts.art.sans, 24));
  EXPECT_TRUE(warmed(*fonts.art.sans, 48));
  EXPECT_TRUE(warmed(gfx::default_font(), 84));
}

// A window that never opens never tells the scale: the fonts are loaded where they are asked
// for, and the thread still waiting for the scale does not keep the program from ending.
TEST(FontsAhead, WithoutAScaleNothingWaitsForever) {
  screen::Fonts fonts;
  {
    app::FontsAhead ahead;
    fonts = ahead.take(1);
  }
  ASSERT_TRUE(fonts.art.sans);
  EXPECT_TRUE(warmed(*fonts.art.sans, 12));
}

}  // namespace
