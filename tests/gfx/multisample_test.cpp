// The window's frames are drawn multisampled off-screen and resolved: edges get the shades
// between their two sides that a one-sample drawing of the same picture never has, and the
// read-back (what screenshots save) is that resolved frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/gfx/gfx.hpp"
#include "support/video_driver.hpp"

namespace {

constexpr int width = 160, height = 100;

struct Drawn {
  int samples = 0;
  bool supported = false;  // the context can multisample
  gfx::Image image;
};

// A white triangle with a shallow slanted edge over black, read back in its frame.
Drawn drawn_with(int sample_count) {
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  Drawn drawn;
  const gfx::WindowConfig config{
      .title = "samples", .width = width, .height = height, .sample_count = sample_count, .vsync = false};
  EXPECT_TRUE(gfx::run(config, [&] {
    gfx::clear_background(gfx::BLACK);
    gfx::draw_triangle({10, 20}, {150, 50}, {10, 90}, gfx::WHITE);
    drawn.samples = gfx::frame_samples();
    drawn.supported = gfx::multisampled_targets_supported();
    drawn.image = gfx::read_screen();
    return false;
  }));
  return drawn;
}

// The grey levels met on the slanted edge's pixels, between the triangle's tip and base.
std::set<int> edge_shades(const gfx::Image& image) {
  std::set<int> shades;
  for (int x = 20; x < 140; ++x)
    for (int y = 20; y < 55; ++y) {
      const int g = image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 1];
      if (g > 8 && g < 247) shades.insert(g);
    }
  return shades;
}

TEST(GfxFrameSamples, FourSampleFramesResolveSmoothEdgesOneSampleFramesDoNot) {
  const Drawn one = drawn_with(1);
  EXPECT_EQ(one.samples, 1);
  ASSERT_EQ(one.image.width, width);
  EXPECT_TRUE(edge_shades(one.image).empty());

  const Drawn four = drawn_with(4);
  ASSERT_EQ(four.image.width, width);
  ASSERT_EQ(four.image.height, height);
  if (!four.supported) GTEST_SKIP() << "the context cannot multisample";
  EXPECT_EQ(four.samples, 4);
  // A quarter, a half and three quarters of the samples covered.
  EXPECT_GE(edge_shades(four.image).size(), 3u);
}

}  // namespace
