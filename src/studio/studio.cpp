/*
 * Computes each splash frame from the elapsed time alone, so frames can be skipped or drawn in any
 * order. The glyphs and the swoosh are drawn in a 1000 x 600 design space, then a veil in window
 * pixels fades over both. The small timing functions turn t into shares from 0 to 1 that the
 * drawing steps scale by.
 */
#include "studio/studio.hpp"

#include <algorithm>
#include <cmath>

#include "front/facet.hpp"
#include "front/palette.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/draw.hpp"
#include "platform/gfx/input.hpp"
#include "studio/glyph_pieces.hpp"

namespace studio {
namespace {

constexpr float pi = 3.14159265f;
constexpr gfx::Colour background = gfx::colour_bytes(8, 27, 42);
// The same shade as the background, so the finished fade leaves a plain window. draw_veil replaces
// the alpha.
constexpr gfx::Colour veil_colour{0.031f, 0.106f, 0.165f, 1};
constexpr gfx::Colour cell_colour = gfx::colour_bytes(255, 243, 212);

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The 1000 x 600 design space fitted to the window's height or width, centred.
void design_camera() {
  const float w = gfx::screen_width(), h = gfx::screen_height();
  // The smaller ratio keeps the whole design visible: a 1500 x 600 window gets k = 1 and spare
  // room at both sides.
  const float k = std::min(w / 1000.0f, h / 600.0f);
  gfx::set_camera(gfx::Camera2D{.zoom = {2 * k / w, 2 * k / h}, .target = {500, 300}});
}

void draw_glyphs(float t, const Wordmark& wordmark) {
  for (int g = 0; g < 5; ++g) {
    gfx::Colour colour = cell_colour;
    colour.a = glyph_alpha(t, g);
    // Glyphs are six cell steps apart, 96 units: five columns and an empty one. Glyph 2 therefore
    // starts at x = 460.
    const float x = cell_step_x * 6 * g + 268, y = 218 + glyph_drop(t, g);
    for (const gfx::Rect piece : glyph_pieces(wordmark[g]))
      gfx::draw_rectangle(x + piece.x, y + piece.y, piece.w, piece.h, colour);
  }
}

// The swoosh's curve: a slight sag, then a steep sweep up at its right end.
gfx::Vec2 swoosh_point(float a) {
  // Runs from (226, 367) to about (751, 196). The sixth power hardly counts before the end: at a =
  // 0.5 it lifts the curve by less than 3 units.
  return {226 + 525 * a, 367 + 24 * std::sin(3.14f * a) - 171 * std::pow(a, 6.0f)};
}

// Always 80 segments, spread over the grown part only. The 0.0125 is 1/80, so each segment ends
// where the next begins, and the stroke widens from 1 to about 4.3.
void draw_swoosh(float t) {
  const float e = swoosh_growth(t);
  for (int i = 0; i < 80; ++i) {
    const float u = static_cast<float>(i) / 80;
    const gfx::Vec2 from = swoosh_point(e * u), to = swoosh_point(e * (u + 0.0125f));
    gfx::draw_line(from.x, from.y, to.x, to.y, 1 + 4 * std::sin(u), front::gold);
  }
  const gfx::Vec2 tip = swoosh_point(e);
  front::star(tip.x, tip.y, (26 + 3 * std::sin(7 * t)) * e);
}

void draw_veil(float t) {
  // Starts at 1.75 s and is opaque from 2.1 s on.
  const float f = clamp01((t - 1.75f) / 0.35f);
  gfx::set_default_camera();
  gfx::Colour colour = veil_colour;
  colour.a = f;
  gfx::draw_rectangle(0, 0, gfx::screen_width(), gfx::screen_height(), colour);
}

}  // namespace

// Each glyph starts 0.082 s after the one before and takes about 0.36 s; the last, g = 4, is
// complete at about 0.69 s.
float glyph_alpha(float t, int g) { return clamp01((t - 0.082f * g) * 2.8f); }

float glyph_drop(float t, int g) {
  const float p = glyph_alpha(t, g), q = 1 - p;
  return 38 * q * q * q + 4 * std::sin(-pi * p);
}

// Grows from 0.26 s to about 0.97 s.
float swoosh_growth(float t) { return clamp01((t - 0.26f) * 1.4f); }

void draw(double t) { draw(t, art::studio_glyphs()); }

void draw(double seconds, const Wordmark& wordmark) {
  const float t = static_cast<float>(seconds);
  gfx::set_default_camera();
  gfx::clear_background(background);
  design_camera();
  draw_glyphs(t, wordmark);
  draw_swoosh(t);
  draw_veil(t);
}

}  // namespace studio
