#include "front/preview.hpp"

namespace front {
namespace {

constexpr float arrow_step = 0.65f;      // radians per click on an arrow
constexpr float drag_turn = 0.014f;      // radians per figure unit dragged

bool inside(gfx::Rect r, float x, float y) {
  return r.x <= x && x <= r.x + r.w && r.y <= y && y <= r.y + r.h;
}

}  // namespace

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
