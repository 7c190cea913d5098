#pragma once
// Hit rectangles of the launcher's controls, in a layout's design units.
#include "platform/gfx/types.hpp"

namespace front {

// Inclusive on all four edges, corner to corner.
struct Box {
  float left, top, right, bottom;
  bool contains(gfx::Vec2 p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

}  // namespace front
