#pragma once
// The figure's motion state: where it faces, how it leans into a turn, and the three spring
// values that swing the robe's hem after it. The figure never leaves the origin.
#include <array>

namespace animation {

struct Motion {
  bool started = false;             // set by the first advance
  std::array<float, 3> position{};  // figure position at the last advance
  float heading = 0;                // radians, wrapped to [0, 2pi) after the first advance
  std::array<float, 3> sway{};      // secondary-motion spring positions
  std::array<float, 3> sway_speed{};  // and their velocities
  float lean = 0;                   // lean into the turn, -1..1
};

}  // namespace animation
