// Everything the layer draws, with not one GL error: a call the context's profile does not
// have (a client-side array, a luminance texture, a missing vertex array) reports one.
#include <gtest/gtest.h>

#include "platform/gfx/gfx.hpp"
#include "platform/gfx/gl.hpp"
#include "screen/lighting.hpp"

TEST(GfxErrors, NoDrawingRaisesAGlError) {
  // glGetError returns and clears one flag a call, so the loop empties errors left by earlier work
  // before this test's drawing is judged.
  while (glGetError() != GL_NO_ERROR) {
  }
  gfx::set_default_camera();
  gfx::clear_background(gfx::BLACK);
  gfx::draw_rectangle(2, 2, 20, 10, gfx::colour_bytes(200, 40, 40));
  gfx::draw_circle(40, 20, 8, gfx::WHITE);
  gfx::draw_text("Glyphs", 4, 40, {.font_size = 14, .colour = gfx::WHITE});
  gfx::RenderTarget target = gfx::render_target(32, 32, {.samples = 4, .depth = true});
  ASSERT_TRUE(target);
  gfx::set_camera(gfx::Camera3D{.position = {0, 0, 3}, .target = {0, 0, 0}, .up = {0, 1, 0}, .fovy = 0.8f,
                                .aspect = 1.0f, .z_near = 0.1f, .z_far = 10, .render_target = &target});
  gfx::clear_background(gfx::Colour{0, 0, 0, 0});
  gfx::Mesh mesh;
  mesh.vertices = {{{-1, -1, 0}, {0, 0}, {255, 255, 255, 255}, {0, 0, 1, 0}},
                   {{1, -1, 0}, {1, 0}, {255, 255, 255, 255}, {0, 0, 1, 0}},
                   {{0, 1, 0}, {0, 1}, {255, 255, 255, 255}, {0, 0, 1, 0}}};
  mesh.indices = {0, 1, 2};
  gfx::draw_mesh(mesh);
  // Drawing has to leave the target before it is sampled; reading a texture while rendering into
  // it is undefined in GL.
  gfx::set_default_camera();
  gfx::draw_texture(target.texture(), 100, 10, gfx::WHITE, {.flip_y = true});
  const gfx::Texture picture = gfx::texture_from_image({2, 2, std::vector<std::uint8_t>(16, 200)});
  gfx::draw_texture(picture, 60, 60, gfx::WHITE, {.dest_size = gfx::Vec2{8, 8}});
  auto lighting = screen::lighting_material();
  ASSERT_TRUE(lighting);
  gfx::use_material(*lighting);
  gfx::draw_texture(target.texture(), 150, 10, gfx::WHITE);
  gfx::use_default_material();
  // Reading the screen sends the draws still queued, so their errors are raised before the check
  // below.
  const gfx::Image image = gfx::read_screen();
  EXPECT_EQ(image.width, 200);
  // GL keeps an error until it is asked for, so one call here stands for the drawing above but
  // does not tell which step failed.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
