#include "front/preview.hpp"

#include "platform/gfx/draw.hpp"

namespace front {
namespace {

constexpr float arrow_step = 0.65f;      // radians per click on an arrow
constexpr float drag_turn = 0.014f;      // radians per figure unit dragged

bool inside(gfx::Rect r, float x, float y) {
  return r.x <= x && x <= r.x + r.w && r.y <= y && y <= r.y + r.h;
}

// The floor shadow: translucent ellipses from small to full size, darkest where they all
// overlap under the figure.
constexpr int shadow_layers = 14;
constexpr float shadow_radius_x = 83, shadow_radius_y = 15;
constexpr gfx::Colour shadow_colour{0.05f, 0.01f, 0.12f, 0.115f};

// Where the portrait lands, figure units: 388 tall, as wide as the texture's shape makes it,
// centred over the figure's feet at the origin.
constexpr float portrait_top = -353, portrait_height = 388;

}  // namespace

void Preview::draw_full_length(const gfx::Texture& texture) const {
  for (int k = 1; k <= shadow_layers; ++k) {
    const float layer = static_cast<float>(k);
    gfx::draw_ellipse(0, 0, shadow_radius_x * layer / shadow_layers, shadow_radius_y * layer / shadow_layers, 0,
                      shadow_colour);
  }
  if (!texture) return;
  const float width = portrait_height * static_cast<float>(texture.width()) / static_cast<float>(texture.height());
  gfx::draw_texture(texture, -width / 2, portrait_top, gfx::WHITE,
                    {.dest_size = gfx::Vec2{width, portrait_height}, .flip_y = true});
}

bool Preview::input_at(bool pressed, bool held, gfx::Rect drag_area, gfx::Rect left_button,
                       gfx::Rect right_button, float x, float y) {
  if (pressed) {
    if (inside(left_button, x, y)) facing -= arrow_step;
    if (inside(right_button, x, y)) facing += arrow_step;
    if (inside(drag_area, x, y)) {
      dragging = true;
      drag_x = x;
    }
  }
  if (held) {
    if (dragging) {
      facing += (x - drag_x) * drag_turn;
      drag_x = x;
    }
  } else {
    dragging = false;
  }
  return held;
}

}  // namespace front
