// 3-D drawing into render targets: perspective, depth, vertex colours, multisampling.
#include <gtest/gtest.h>

#include "platform/gfx/gfx.hpp"
#include "support_window.hpp"

using gfx_test::at;
using gfx_test::near;

namespace {

constexpr int SIDE = 64;

gfx::Vertex vertex(float x, float y, float z, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {{x, y, z}, {0, 0}, {r, g, b, 255}, {0, 0, 0, 0}};
}

gfx::Mesh quad(float half, float z, const std::uint8_t colours[4][3]) {
  gfx::Mesh mesh;
  const float corners[4][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};  // TL TR BR BL
  for (int i = 0; i < 4; ++i)
    mesh.vertices.push_back(vertex(corners[i][0], corners[i][1], z, colours[i][0], colours[i][1], colours[i][2]));
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

// Shows the target's texture 1:1 at the window's top-left, the right way up, and reads it back.
gfx::Image show(const gfx::RenderTarget& target) {
  gfx::set_default_camera();
  gfx::clear_background(gfx::colour_bytes(10, 10, 10));
  target.texture().set_filter(gfx::Filter::Nearest);
  gfx::draw_texture(target.texture(), 0, 0, gfx::WHITE,
                    {.dest_size = gfx::Vec2{float(target.width()), float(target.height())}, .flip_y = true});
  return gfx::read_screen();
}

}  // namespace

TEST(GfxScene, PerspectiveMeshKeepsVertexColoursAndDepth) {
  const gfx::RenderTarget target = gfx::render_target(SIDE, SIDE, {.samples = 1, .depth = true});
  ASSERT_TRUE(target);
  gfx::set_camera(gfx::Camera3D{.position = {0, 0, 3}, .target = {0, 0, 0}, .up = {0, 1, 0}, .fovy = 0.9f,
                                .z_near = 0.5f, .z_far = 10, .render_target = &target});
  gfx::clear_background(gfx::BLANK);
  const std::uint8_t corners[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const std::uint8_t grey[4][3] = {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}};
  gfx::draw_mesh(quad(0.6f, 0, corners));
  gfx::draw_mesh(quad(1.6f, -1, grey));  // drawn later but farther: hidden where they overlap
  const gfx::Image image = show(target);

  // The near quad spans about +-0.6 / (3 tan 0.45) of the half-width: pixels ~18..46.
  const gfx_test::Pixel top_left = at(image, 20, 20), top_right = at(image, 43, 20);
  const gfx_test::Pixel bottom_right = at(image, 43, 43), bottom_left = at(image, 20, 43);
  EXPECT_GT(top_left.r, 200);
  EXPECT_LT(top_left.g, 60);
  EXPECT_GT(top_right.g, 200);
  EXPECT_LT(top_right.r, 60);
  EXPECT_GT(bottom_right.b, 200);
  EXPECT_LT(bottom_right.r, 60);
  EXPECT_TRUE(near(bottom_left, 255, 255, 255, 40));
  EXPECT_FALSE(near(at(image, 32, 32), 128, 128, 128, 10));  // the far quad does not cover the centre
  EXPECT_TRUE(near(at(image, 8, 32), 128, 128, 128));        // it shows around the near one
  // Perspective: 1.6 at distance 4 reaches 1.6 / (4 tan 0.45) = 0.83 of the half-width, so the
  // target's corners stay transparent and show the window behind.
  EXPECT_TRUE(near(at(image, 2, 2), 10, 10, 10));
}

namespace {
// A white triangle with a shallow edge on black; counts pixels that are neither black nor white.
int blended_edge_pixels(int samples) {
  const gfx::RenderTarget target = gfx::render_target(SIDE, SIDE, {.samples = samples, .depth = false});
  EXPECT_TRUE(target);
  gfx::set_camera(gfx::Camera2D{.zoom = {2.0f / SIDE, 2.0f / SIDE}, .target = {SIDE / 2.0f, SIDE / 2.0f},
                                .render_target = &target});
  gfx::clear_background(gfx::BLACK);
  gfx::draw_triangle({2, 10}, {62, 30}, {2, 60}, gfx::WHITE);
  const gfx::Image image = show(target);
  int blended = 0;
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      const int r = at(image, x, y).r;
      if (r > 20 && r < 235) ++blended;
    }
  EXPECT_EQ(target.samples(), samples);
  return blended;
}
}  // namespace

TEST(GfxScene, MultisampledTargetResolvesToSmoothEdges) {
  if (!gfx::multisampled_targets_supported()) GTEST_SKIP() << "this context has no multisampled targets";
  EXPECT_GT(blended_edge_pixels(4), 40);
}

TEST(GfxScene, SingleSampleTargetHasHardEdges) { EXPECT_EQ(blended_edge_pixels(1), 0); }

TEST(GfxScene, TargetTextureIsStoredBottomUp) {
  const gfx::RenderTarget target = gfx::render_target(SIDE, SIDE, {.samples = 4, .depth = true});
  gfx::set_camera(gfx::Camera2D{.zoom = {2.0f / SIDE, 2.0f / SIDE}, .target = {SIDE / 2.0f, SIDE / 2.0f},
                                .render_target = &target});
  gfx::clear_background(gfx::BLACK);
  gfx::draw_rectangle(0, 0, SIDE, 8, gfx::colour_bytes(255, 0, 0));  // a band along the top
  const gfx::Image image = show(target);
  EXPECT_TRUE(near(at(image, 30, 3), 255, 0, 0));
  EXPECT_TRUE(near(at(image, 30, 60), 0, 0, 0));
}
