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

  // Eases the heading towards `target` (radians, any multiple of 2pi away) the short way round,
  // leans into the turn and lets the sway springs follow the lean, over `dt` seconds. The first
  // call faces the target at once and starts still; a dt that is not positive changes nothing.
  void advance(float target, float dt);

  friend bool operator==(const Motion&, const Motion&) = default;
};

}  // namespace animation
