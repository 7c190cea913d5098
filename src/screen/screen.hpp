#pragma once
// One whole frame of the launcher screen, drawn from the state the window task hands over:
// lit background, motes and stars, the player's figure, the left panel for the current state,
// the world-status line and, over everything, the patch-notes reader. Changes no state of its
// own; hovers follow the mouse position it is given.
#include <optional>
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
};

// The signed-in player, ready to play.
struct Player {
  std::string_view name;
  std::string_view version;  // the game's
};

// `notice` empty or nullptr: none. `panel_point` is the mouse in panel units, `mouse` in
// window pixels. The hub is only touched to prepare the figure's portrait.
void draw(hub::Hub& hub, const Observatory& observatory, const front::Geometry& geometry, unsigned focus,
          const char* notice, const std::optional<Progress>& progress, const std::optional<Player>& player,
          gfx::Vec2 panel_point, gfx::Vec2 mouse);

}  // namespace screen
