#include "front/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace front {
namespace {

// The painting is 1586 x 992 pixels.
constexpr float painting_aspect = 1.5987903f;

// The crop keeps the painting's aspect, fills the window and is anchored 61.3 % across and
// 71 % down, so the figure's side of the terrace stays in view.
void crop(float width, float height, gfx::Vec2& offset, gfx::Vec2& size) {
  const float aspect = width / std::max(height, 1.0f);
  const float r = aspect / painting_aspect;
  size = {std::min(r, 1.0f), std::min(1.0f / r, 1.0f)};
  offset = {(1.0f - size.x) * 0.613f, (1.0f - size.y) * 0.71f};
}

// std::round rounds halves away from zero.
Layout at(float x, float y, float scale) { return {std::round(x), std::round(y), scale}; }

}  // namespace

float design_scale(float width, float height) {
  return std::max(std::min(width / 1000.0f, height / 600.0f), 0.01f);
}

Geometry geometry(float w, float h) {
  const float k = design_scale(w, h);
  Geometry g;
  crop(w, h, g.crop_offset, g.crop_size);
  g.screen = {w, h};
  g.canvas = at(w / 2 - 500 * k, h / 2 - 300 * k, k);
  g.panel = at(0.2f * w - 200 * k, 0.48f * h - 288 * k, k);
  g.figure = at(0.613f * w, 0.79f * h, k);
  g.corner = at(w - 1000 * k, h - 600 * k, k);
  return g;
}

}  // namespace front
