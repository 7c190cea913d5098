#pragma once
// Screen states drawn into an offscreen window and read back, for the pixel tests and the
// gallery program that writes them to PNG files for looking at.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hub/world.hpp"
#include "platform/gfx/image.hpp"
#include "screen/screen.hpp"

namespace screen_test {

struct State {
  std::string name{};
  unsigned focus = 0;
  const char* notice = "";
  std::optional<screen::Progress> progress{};
  std::optional<screen::Player> player{};
  hub::WorldState world = hub::Checking{};
  bool reading = false;
  gfx::Vec2 mouse{-1000, -1000};  // window pixels at 1000 x 600; far away hovers nothing
};

// Every state the screen has, with a few world states.
std::vector<State> gallery();

// Opens an offscreen window of w x h points, runs `frame` once inside its first frame and closes.
// False when no window could be opened.
bool in_window(int w, int h, const std::function<void()>& frame, int samples = 1);

// Draws each state with the real art, one after another in one window, and reads each back.
std::vector<gfx::Image> shoot(const std::vector<State>& states, int w, int h, int samples = 1);

}  // namespace screen_test
