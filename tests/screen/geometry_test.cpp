// The frame's layout for the window sizes that matter: the default, its double, very wide and
// very tall windows, a height of 0 and a half-pixel origin.
#include <gtest/gtest.h>

#include "front/geometry.hpp"

namespace {

struct Case {
  float w, h;
  float k;
  float canvas_x, canvas_y, panel_x, panel_y, figure_x, figure_y, corner_x, corner_y;
  float crop_size_x, crop_size_y, crop_offset_x, crop_offset_y;
};

// Expected values worked out by hand from the layout's rules, to three decimals.
const Case cases[] = {
    {1000, 600, 1, 0, 0, 0, 0, 613, 474, 0, 0, 1, 0.9593f, 0, 0.0289f},
    {2000, 1200, 2, 0, 0, 0, 0, 1226, 948, 0, 0, 1, 0.9593f, 0, 0.0289f},
    {2000, 600, 1, 500, 0, 200, 0, 1226, 474, 1000, 0, 1, 0.4796f, 0, 0.3695f},
    {1000, 1200, 1, 0, 300, 0, 288, 613, 948, 0, 600, 0.5212f, 1, 0.2935f, 0},
    // Height 0: the scale stops at 0.01 and the crop counts the height as 1.
    {1000, 0, 0.01f, 495, -3, 198, -3, 613, 0, 990, -6, 1, 0.0016f, 0, 0.7089f},
    // The canvas origin falls on 0.5 pixel and rounds away from zero.
    {1001, 600, 1, 1, 0, 0, 0, 614, 474, 1, 0, 1, 0.9583f, 0, 0.0296f},
    {3840, 2160, 3.6f, 120, 0, 48, 0, 2354, 1706, 240, 0, 1, 0.8993f, 0, 0.0715f},
};

}  // namespace

TEST(Geometry, LaysOutEveryFrameAsTheTableSays) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const front::Geometry g = front::geometry(c.w, c.h);
    EXPECT_FLOAT_EQ(g.screen.x, c.w);
    EXPECT_FLOAT_EQ(g.screen.y, c.h);
    for (const front::Layout* layout : {&g.canvas, &g.panel, &g.figure, &g.corner})
      EXPECT_NEAR(layout->scale, c.k, 1e-6);
    EXPECT_EQ(g.canvas.x, c.canvas_x);
    EXPECT_EQ(g.canvas.y, c.canvas_y);
    EXPECT_EQ(g.panel.x, c.panel_x);
    EXPECT_EQ(g.panel.y, c.panel_y);
    EXPECT_EQ(g.figure.x, c.figure_x);
    EXPECT_EQ(g.figure.y, c.figure_y);
    EXPECT_EQ(g.corner.x, c.corner_x);
    EXPECT_EQ(g.corner.y, c.corner_y);
    EXPECT_NEAR(g.crop_size.x, c.crop_size_x, 5e-4);
    EXPECT_NEAR(g.crop_size.y, c.crop_size_y, 5e-4);
    EXPECT_NEAR(g.crop_offset.x, c.crop_offset_x, 5e-4);
    EXPECT_NEAR(g.crop_offset.y, c.crop_offset_y, 5e-4);
  }
}

TEST(Geometry, TheCropKeepsThePaintingsAspectAndFillsTheWindow) {
  for (float w : {640.0f, 1000.0f, 1600.0f, 3840.0f})
    for (float h : {400.0f, 600.0f, 1200.0f, 2160.0f}) {
      const front::Geometry g = front::geometry(w, h);
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      EXPECT_NEAR((g.crop_size.x * 1586) / (g.crop_size.y * 992), w / h, 1e-3 * w / h);
      EXPECT_TRUE(g.crop_size.x == 1 || g.crop_size.y == 1);
    }
}
