#pragma once
// The words and colour of the world-status line for each world state.
#include "hub/world.hpp"
#include "platform/gfx/types.hpp"

namespace screen {

struct WorldLine {
  const char* text;
  gfx::Colour colour;
};

WorldLine world_line(const hub::WorldState& world);

}  // namespace screen
