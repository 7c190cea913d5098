#pragma once
// One whole frame of the launcher screen, drawn from the state the window task hands over:
// lit background, motes and stars, the player's figure, the left panel for the current state,
// the world-status line and, over everything, the patch-notes reader. Changes no state of its
// own; hovers follow the mouse position it is given.
#include <optional>
#include <string>
#include <string_view>

#include "front/geometry.hpp"
#include "hub/hub.hpp"
#include "platform/gfx/types.hpp"
#include "screen/observatory.hpp"

namespace screen {

// A running job's label and progress 0..1 (0: not known, an indeterminate runner is shown).
struct Progress {
  std::string_view label;
  float fraction = 0;
  std::string pace = {};  // a download's speed and time left, or empty
};

// The signed-in player, ready to play.
struct Player {
  std::string_view name;
  std::string_view version;  // the game's
};

// What the window task decides to show this frame. The texts live until its next frame.
struct Drawing {
  front::Geometry geometry;
  unsigned focus = 0;                // which sign-in button has the keyboard focus
  const char* notice = "";           // a static text, never null; empty: none
  std::optional<Progress> progress;  // while a job runs
  std::optional<Player> player;      // when ready to play
  gfx::Vec2 panel_point{};           // the mouse in panel units
  gfx::Vec2 mouse{};                 // the mouse in window pixels
};

// With a player, the figure must have been posed for this frame (Hub::pose_hero); the hub is
// only touched to render its portrait.
void draw(hub::Hub& hub, const Observatory& observatory, const Drawing& drawing);

}  // namespace screen
