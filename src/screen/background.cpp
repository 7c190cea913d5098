// The living background: the lit painting, rising motes and twinkling stars, in window pixels.
#include <cmath>

#include "front/facet.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/draw.hpp"
#include "platform/gfx/material.hpp"
#include "screen/colours.hpp"
#include "screen/frame.hpp"

namespace screen {
namespace {

constexpr float pi = 3.14159265f;

// Truncation goes toward zero, so the result lies in [0, 1) only for x of zero or more; a negative
// x gives a negative result.
float frac(float x) { return x - std::trunc(x); }

// Points of the painting the stars are fixed to, as fractions of its width and height.
constexpr gfx::Vec2 star_points[5] = {{0.694f, 0.075f}, {0.647f, 0.165f}, {0.569f, 0.248f}, {0.72f, 0.282f},
                                      {0.939f, 0.288f}};

}  // namespace

void draw_background(const Frame& frame) {
  const front::Geometry& g = frame.geometry;
  gfx::set_default_camera();
  gfx::clear_background(colours::backdrop);
  frame.art.lighting.set_uniform("Seconds", frame.t);
  // The Colour is just a carrier for four floats: the shader reads them as the crop's offset
  // (View.xy) and size (View.zw).
  frame.art.lighting.set_uniform("View", gfx::Colour{g.crop_offset.x, g.crop_offset.y, g.crop_size.x, g.crop_size.y});
  gfx::use_material(frame.art.lighting);
  gfx::draw_texture(frame.art.background, 0, 0, gfx::WHITE, {.dest_size = g.screen});
  gfx::use_default_material();
}

void draw_motes(const Frame& frame) {
  const float w = frame.geometry.screen.x, h = frame.geometry.screen.y;
  const float k = frame.geometry.canvas.scale, t = frame.t;
  for (int n = 0; n < 30; ++n) {
    const float i = static_cast<float>(n);
    // Progress of the climb from 0 to 1, staggered per mote, at 0.027 to 0.055 climbs a second.
    // Mote 0 has the top rate and takes about 18 seconds.
    const float p = frac(0.618f * i + (0.014f * std::cos(i) + 0.041f) * t);
    const float x = w * (0.57f * frac(0.379f * i) + 0.405f) + 9 * k * std::sin(i + 0.72f * t);
    const float y = h * (0.91f - (0.19f * std::sin(i) + 0.27f) * p);
    // The first factor is zero at both ends of the climb, which hides the jump back down when p
    // wraps; the second twinkles between 0.34 and 1.
    const float a = std::sin(p * pi) * (0.33f * std::cos(i + 1.4f * t) + 0.67f);
    gfx::draw_circle(x, y, 4 * k, {1.0f, 0.6f, 0.16f, 0.13f * a});
    gfx::draw_circle(x, y, 1.4f * k, {1.0f, 0.91f, 0.59f, a});
  }
}

void draw_sky_stars(const Frame& frame) {
  const front::Geometry& g = frame.geometry;
  const float k = g.canvas.scale, t = frame.t;
  for (int j = 0; j < 5; ++j) {
    // Inverse of the shader's coord = View.xy + View.zw * uv, so a star stays on its painted point
    // whatever the crop.
    const float x = g.screen.x * (star_points[j].x - g.crop_offset.x) / g.crop_size.x;
    const float y = g.screen.y * (star_points[j].y - g.crop_offset.y) / g.crop_size.y;
    front::star(x, y, (2 * std::sin(1.54f * t + 3.6f * static_cast<float>(j)) + 2.7f) * k);
  }
}

}  // namespace screen
