// The observatory lighting shaders, exactly as the screen uses them, through the material path.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/gfx/gfx.hpp"
#include "screen/lighting.hpp"
#include "support_window.hpp"

using gfx_test::at;
// The screen's own sources: its lighting.cpp is built into this test alone, without the rest
// of the screen module.
using screen::lighting_fragment_source;
using screen::lighting_vertex_source;

namespace {

gfx::MaterialParams lighting_params() {
  return {{{"Seconds", gfx::UniformType::Float1}, {"View", gfx::UniformType::Float4}}, {}};
}

}  // namespace

TEST(GfxMaterial, LightingShadersBuildUnchanged) {
  ASSERT_EQ(lighting_vertex_source.size(), 226u);
  ASSERT_EQ(lighting_fragment_source.size(), 3262u);
  EXPECT_TRUE(gfx::load_material(lighting_vertex_source, lighting_fragment_source, lighting_params()));
}

TEST(GfxMaterial, BrokenShaderIsRefused) {
  EXPECT_FALSE(gfx::load_material(lighting_vertex_source, "#version 100\nvoid main() { gl_FragColor = nope; }\n"));
}

TEST(GfxMaterial, LightingDrawsTheTextureWithItsUniforms) {
  auto material = gfx::load_material(lighting_vertex_source, lighting_fragment_source, lighting_params());
  ASSERT_TRUE(material);
  // A flat mid-grey painting: away from the lights only the darkened bottom edge changes it.
  gfx::Image grey{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 128)};
  const gfx::Texture painting = gfx::texture_from_image(grey);
  const float w = gfx::screen_width(), h = gfx::screen_height();
  gfx::set_default_camera();
  gfx::clear_background(gfx::BLACK);
  material->set_uniform("Seconds", 1.5f);
  material->set_uniform("View", gfx::Colour{0, 0, 0.25f, 0.25f});  // the painting's top-left (no lights)
  gfx::use_material(*material);
  gfx::draw_texture(painting, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{w, h}});
  gfx::use_default_material();
  gfx::draw_rectangle(0, 0, 4, 4, gfx::colour_bytes(255, 0, 0));  // the default material again
  const gfx::Image image = gfx::read_screen();

  EXPECT_NEAR(at(image, 100, 10).r, 128, 2);  // top: the painting as it is
  // Bottom row: uv.y close to 1, mixed 91 % towards (0.045, 0.024, 0.096).
  const gfx_test::Pixel bottom = at(image, 100, gfx_test::HEIGHT - 1);
  EXPECT_NEAR(bottom.r, 0.09 * 128 + 0.91 * 0.045 * 255, 4);
  EXPECT_NEAR(bottom.b, 0.09 * 128 + 0.91 * 0.096 * 255, 4);
  EXPECT_EQ(at(image, 1, 1).r, 255);
  EXPECT_EQ(at(image, 1, 1).g, 0);
}
