// 2-D drawing: where shapes land under a layout's camera, blending, batching.
#include <gtest/gtest.h>

#include "front/layout.hpp"
#include "platform/gfx/gfx.hpp"
#include "support_window.hpp"

using gfx_test::at;
using gfx_test::near;

TEST(GfxDrawing, LayoutPlacesShapesInDesignUnitsWithYDown) {
  // x 20.4 rounds to 20; a design unit is 2 pixels.
  const front::Layout layout{20.4f, 10.0f, 2.0f};
  gfx::clear_background(gfx::BLACK);
  layout.apply();
  gfx::draw_rectangle(10, 5, 20, 10, gfx::colour_bytes(255, 0, 0));  // pixels x 40..80, y 20..40
  // Right angle at the top-left: pixels (120, 30), (160, 30), (120, 70).
  gfx::draw_triangle({50, 10}, {70, 10}, {50, 30}, gfx::colour_bytes(0, 255, 0));
  const gfx::Image image = gfx::read_screen();
  ASSERT_EQ(image.width, gfx_test::WIDTH);
  ASSERT_EQ(image.height, gfx_test::HEIGHT);

  struct Probe {
    int x, y, r, g, b;
  };
  const Probe probes[] = {
      {41, 21, 255, 0, 0}, {78, 38, 255, 0, 0},  // inside the corners of the rectangle
      {38, 30, 0, 0, 0},   {82, 30, 0, 0, 0},    // left and right of it
      {60, 18, 0, 0, 0},   {60, 42, 0, 0, 0},    // above and below it
      {123, 33, 0, 255, 0}, {155, 33, 0, 255, 0}, {123, 65, 0, 255, 0},  // near the three corners
      {155, 65, 0, 0, 0},  // beyond the hypotenuse, where a triangle flipped in y would be
      {123, 27, 0, 0, 0},  // above its top edge
  };
  for (const auto& p : probes)
    EXPECT_TRUE(near(at(image, p.x, p.y), p.r, p.g, p.b)) << "pixel " << p.x << "," << p.y;
}

TEST(GfxDrawing, DefaultCameraIsWindowPointsAndBlendsWithAlpha) {
  gfx::set_default_camera();
  gfx::clear_background(gfx::colour_bytes(0, 0, 200));
  gfx::draw_rectangle(10, 10, 40, 40, gfx::Colour{1, 1, 1, 0.5f});
  gfx::draw_poly(150, 60, 4, 20, 0, gfx::colour_bytes(255, 255, 0));  // diamond, corner to the right
  gfx::draw_line(100, 100, 190, 100, 4, gfx::WHITE);
  const gfx::Image image = gfx::read_screen();
  EXPECT_TRUE(near(at(image, 30, 30), 128, 128, 228, 2));
  EXPECT_TRUE(near(at(image, 60, 30), 0, 0, 200));
  EXPECT_TRUE(near(at(image, 168, 60), 255, 255, 0));  // near the right corner
  EXPECT_TRUE(near(at(image, 165, 47), 0, 0, 200));    // outside the diamond's upper-right edge
  EXPECT_TRUE(near(at(image, 150, 42), 255, 255, 0));  // near the top corner
  EXPECT_TRUE(near(at(image, 140, 100), 255, 255, 255));
  EXPECT_TRUE(near(at(image, 140, 97), 0, 0, 200));
}

TEST(GfxDrawing, TextureFlipAndTintApply) {
  gfx::Image picture{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
  const gfx::Texture texture = gfx::texture_from_image(picture);
  ASSERT_TRUE(texture);
  texture.set_filter(gfx::Filter::Nearest);
  gfx::set_default_camera();
  gfx::clear_background(gfx::BLACK);
  gfx::draw_texture(texture, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{40, 40}});
  gfx::draw_texture(texture, 100, 0, gfx::colour_bytes(255, 255, 255, 255),
                    {.dest_size = gfx::Vec2{40, 40}, .flip_y = true});
  gfx::draw_texture(texture, 0, 60, gfx::colour_bytes(128, 255, 255), {.dest_size = gfx::Vec2{40, 40}});
  const gfx::Image image = gfx::read_screen();
  EXPECT_TRUE(near(at(image, 10, 10), 255, 0, 0));   // image row 0 at the top
  EXPECT_TRUE(near(at(image, 30, 30), 255, 255, 255));
  EXPECT_TRUE(near(at(image, 110, 10), 0, 0, 255));  // flipped: row 1 at the top
  EXPECT_TRUE(near(at(image, 10, 70), 128, 0, 0));   // tinted
}

TEST(GfxDrawing, AFrameOfShapesAndTextIsBatched) {
  gfx::set_default_camera();
  gfx::clear_background(gfx::BLACK);
  gfx::flush();
  const int before = gfx::frame_stats().draw_calls;
  for (int i = 0; i < 50; ++i) {
    gfx::Mesh facet;
    for (int k = 0; k < 8; ++k) facet.vertices.push_back({{float(i + k), float(k), 0}, {0, 0}, {90, 60, 40, 255}, {}});
    for (std::uint16_t k = 1; k + 1 < 8; ++k) facet.indices.insert(facet.indices.end(), {0, k, std::uint16_t(k + 1)});
    gfx::draw_mesh(facet);
  }
  for (int i = 0; i < 30; ++i) gfx::draw_circle(float(i * 6), 50, 4, gfx::Colour{1, 0.6f, 0.16f, 0.2f});
  for (int i = 0; i < 40; ++i)
    gfx::draw_text("World online", 5, float(10 + i), {.font_size = std::uint16_t(12 + i % 3), .colour = gfx::WHITE});
  gfx::flush();
  EXPECT_LE(gfx::frame_stats().draw_calls - before, 1);
}
