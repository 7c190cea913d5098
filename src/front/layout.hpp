#pragma once
// A layout places design units in the window: design point (u, v) is window pixel
// (round(x) + scale u, round(y) + scale v), y down.
#include "platform/gfx/types.hpp"

namespace front {

struct Layout {
  float x = 0;
  float y = 0;
  float scale = 1;  // window pixels per design unit

  // Makes the layout's design units the current 2-D camera (for the current screen size).
  void apply() const;

  // The design point under a window position (the mouse, say).
  gfx::Vec2 design_point(gfx::Vec2 window) const { return {(window.x - x) / scale, (window.y - y) / scale}; }
};

}  // namespace front
