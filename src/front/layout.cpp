/*
 * Sets the 2-D camera from a layout's origin and scale and the current screen size.
 */
#include "front/layout.hpp"

#include <cmath>

#include "platform/gfx/camera.hpp"
#include "platform/gfx/input.hpp"

namespace front {

void Layout::apply() const {
  const float w = gfx::screen_width(), h = gfx::screen_height();
  const float s = scale;
  const float X = std::round(x), Y = std::round(y);  // halves away from zero
  // The target is the design point at the window's centre: width 1000, X = 100 and scale 2 give
  // (500 - 100) / 2 = 200.
  gfx::set_camera(gfx::Camera2D{.zoom = {2 * s / w, 2 * s / h}, .target = {(w / 2 - X) / s, (h / 2 - Y) / s}});
}

}  // namespace front
