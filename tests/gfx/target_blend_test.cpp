// Translucent drawing into a render target and back onto the window: the target keeps colour
// times coverage, so showing it looks the same as drawing straight onto the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx.hpp"
#include "support_window.hpp"

using gfx_test::at;
using gfx_test::Pixel;

namespace {

constexpr int SIDE = 32;
constexpr gfx::Colour BACKGROUND = gfx::colour_bytes(20, 60, 200);
constexpr gfx::Vec2 DIRECT{10, 10};   // where the layers are drawn onto the window
constexpr gfx::Vec2 THROUGH{110, 10};  // where the target holding them is shown

void draw_layers(const std::vector<gfx::Colour>& layers, gfx::Vec2 at) {
  for (const gfx::Colour& c : layers) gfx::draw_rectangle(at.x, at.y, SIDE, SIDE, c);
}

// Layers drawn into a fresh target, cleared to nothing, the way the portrait is.
gfx::RenderTarget target_with(const std::vector<gfx::Colour>& layers, int samples) {
  gfx::RenderTarget target = gfx::render_target(SIDE, SIDE, {.samples = samples, .depth = true});
  EXPECT_TRUE(target);
  gfx::set_camera(gfx::Camera2D{.zoom = {2.0f / SIDE, 2.0f / SIDE}, .target = {SIDE / 2.0f, SIDE / 2.0f},
                                .render_target = &target});
  gfx::clear_background(gfx::BLANK);
  draw_layers(layers, {0, 0});
  gfx::set_default_camera();
  return target;
}

void show(const gfx::RenderTarget& target, gfx::Vec2 at, gfx::Colour tint = gfx::WHITE) {
  gfx::draw_texture(target.texture(), at.x, at.y, tint, {.dest_size = gfx::Vec2{SIDE, SIDE}, .flip_y = true});
}

Pixel centre(const gfx::Image& image, gfx::Vec2 at) { return gfx_test::at(image, int(at.x) + SIDE / 2, int(at.y) + SIDE / 2); }

void expect_same(Pixel got, Pixel want) {
  EXPECT_NEAR(got.r, want.r, 2);
  EXPECT_NEAR(got.g, want.g, 2);
  EXPECT_NEAR(got.b, want.b, 2);
}

struct Case {
  const char* name;
  std::vector<gfx::Colour> layers;
};

const Case CASES[] = {
    {"one quad at half alpha", {{1.0f, 0.5f, 0.0f, 0.5f}}},
    {"a translucent layer over another", {{1, 0, 0, 0.5f}, {0, 1, 0.4f, 0.25f}}},
    {"a faint glow", {{0.5f, 0.9f, 1, 0.1f}}},
    {"translucent over opaque", {{0.9f, 0.8f, 0.1f, 1}, {0.1f, 0.2f, 0.9f, 0.6f}}},
};

std::vector<int> sample_counts() {
  if (gfx::multisampled_targets_supported()) return {1, 4};
  return {1};
}

}  // namespace

TEST(GfxTargetBlend, TargetShownOverTheWindowMatchesDrawingDirectly) {
  for (int samples : sample_counts())
    for (const Case& c : CASES) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(samples) + " samples");
      const gfx::RenderTarget target = target_with(c.layers, samples);
      gfx::clear_background(BACKGROUND);
      draw_layers(c.layers, DIRECT);
      show(target, THROUGH);
      const gfx::Image image = gfx::read_screen();
      expect_same(centre(image, THROUGH), centre(image, DIRECT));
    }
}

// A tint's alpha fades the whole picture evenly, as one layer: background + t (full - background),
// whether the target is drawn as a texture or as a mesh with that alpha in its vertex colours.
TEST(GfxTargetBlend, ATintFadesTheTargetAsOneLayer) {
  const gfx::RenderTarget target = target_with(CASES[1].layers, 1);
  constexpr std::uint8_t fade = 102;
  constexpr gfx::Vec2 faded{60, 60}, as_mesh{110, 60};
  gfx::clear_background(BACKGROUND);
  gfx::Mesh mesh;  // first, so that it is the mesh that switches to the target's texture
  const float x0 = as_mesh.x, y0 = as_mesh.y, x1 = x0 + SIDE, y1 = y0 + SIDE;
  mesh.vertices = {{{x0, y0, 0}, {0, 1}, {255, 255, 255, fade}, {}},
                   {{x1, y0, 0}, {1, 1}, {255, 255, 255, fade}, {}},
                   {{x1, y1, 0}, {1, 0}, {255, 255, 255, fade}, {}},
                   {{x0, y1, 0}, {0, 0}, {255, 255, 255, fade}, {}}};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.texture = target.texture().id();
  gfx::draw_mesh(mesh);
  show(target, THROUGH);
  show(target, faded, gfx::colour_bytes(255, 255, 255, fade));
  const gfx::Image image = gfx::read_screen();

  const Pixel full = centre(image, THROUGH);
  const Pixel background = at(image, 2, 2);
  const auto channel = [&](int f, int b) { return int(std::lround(b + fade / 255.0f * (f - b))); };
  const Pixel want{channel(full.r, background.r), channel(full.g, background.g), channel(full.b, background.b), 255};
  expect_same(centre(image, faded), want);
  expect_same(centre(image, as_mesh), want);
}

// Pictures such as the PNG art keep straight alpha: colour c at alpha a gives c a + background (1 - a).
TEST(GfxTargetBlend, StraightAlphaTexturesBlendAsBefore) {
  const gfx::Image picture{1, 1, {240, 120, 0, 128}};
  const gfx::Texture texture = gfx::texture_from_image(picture);
  ASSERT_TRUE(texture);
  gfx::set_default_camera();
  gfx::clear_background(BACKGROUND);
  gfx::draw_texture(texture, DIRECT.x, DIRECT.y, gfx::WHITE, {.dest_size = gfx::Vec2{SIDE, SIDE}});
  const gfx::Image image = gfx::read_screen();
  const float a = 128 / 255.0f;
  const auto blend = [&](int c, float b) { return int(std::lround(c * a + b * 255 * (1 - a))); };
  expect_same(centre(image, DIRECT), {blend(240, BACKGROUND.r), blend(120, BACKGROUND.g), blend(0, BACKGROUND.b), 255});
}
