// Easing the figure towards the heading the player chose, with a lean and a damped spring
// behind it. Single precision throughout, like the figure it drives.
#include "animation/motion.hpp"

#include <algorithm>
#include <cmath>

namespace animation {
namespace {

constexpr float pi = 3.1415927f;
constexpr float tau = 6.2831855f;

constexpr float turn_rate = 19.0f;        // per second: heading time constant 1/19 s
constexpr float lean_rate = 13.0f;        // per second: lean time constant 1/13 s
constexpr float sway_per_lean = 0.15f;    // spring target along x for a full lean
constexpr float stiffness = 148.0f;
constexpr float damping = 15.0f;
constexpr float longest_spring_step = 0.1f;  // seconds integrated per frame at most
constexpr float restart_distance = 2.0f;     // a figure moved farther than this starts afresh

// The figure stands at the origin.
constexpr std::array<float, 3> here{0, 0, 0};

float distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Signed shortest turn from `from` to `to`, in (-pi, pi].
float shortest_turn(float from, float to) {
  float err = std::fmod(to - from + pi, tau);
  if (err < 0) err += tau;
  return err - pi;
}

// Spring substeps for a frame of dt seconds: ceil(120 dt), 1 to 12, which keeps the stiff
// spring stable at low frame rates.
int sway_substeps(float dt) {
  const float n = std::ceil(120.0f * dt);
  if (!(n >= 1.0f)) return 1;
  return n > 12.0f ? 12 : static_cast<int>(n);
}

}  // namespace

void Motion::advance(float target, float dt) {
  if (!(dt > 0)) return;  // also NaN
  if (!started || distance(position, here) > restart_distance) {
    *this = Motion{};
    heading = target;
    started = true;
    position = here;
    return;
  }

  const float err = shortest_turn(heading, target);
  heading = std::fmod(heading + err * (1.0f - std::exp(-turn_rate * dt)), tau);
  if (heading < 0) heading += tau;
  lean = lean + (std::clamp(err, -1.0f, 1.0f) - lean) * (1.0f - std::exp(-lean_rate * dt));
  position = here;

  const int n = sway_substeps(dt);
  const float h = std::min(dt, longest_spring_step) / static_cast<float>(n);
  const std::array<float, 3> rest{sway_per_lean * lean, 0, 0};
  for (int step = 0; step < n; ++step) {
    for (int i = 0; i < 3; ++i) {
      sway_speed[i] = sway_speed[i] + h * (stiffness * (rest[i] - sway[i]) - damping * sway_speed[i]);
      sway[i] = sway[i] + h * sway_speed[i];
    }
  }
}

}  // namespace animation
