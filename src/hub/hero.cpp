// The hub's hero step: keep the saved look fresh, move the figure, render its portrait.
#include <algorithm>
#include <cmath>

#include "hub/hub.hpp"
#include "portrait/portrait.hpp"

namespace hub {
namespace {

// The game may save a new look at any time; the file is read at most this often.
constexpr auto look_lifetime = std::chrono::seconds(2);
// A long frame (a stall, a dragged window) eases the figure as if it had taken this long.
constexpr float longest_frame = 0.05f;

}  // namespace

void Hub::pose_hero(std::chrono::steady_clock::time_point now, float frame_time,
                    const std::function<appearance::Appearance()>& read_look) {
  if (now - look_read_at > look_lifetime) {
    look = read_look();
    look_read_at = now;
  }
  const float dt = std::isnan(frame_time) ? longest_frame : std::min(frame_time, longest_frame);
  preview.motion.advance(preview.facing, dt);
}

gfx::Texture Hub::render_portrait() {
  const animation::Motion motion = preview.motion;
  return portrait::portrait(preview, look, motion);
}

}  // namespace hub
