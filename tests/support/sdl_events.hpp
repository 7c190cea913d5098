#pragma once
// Input for tests that drive a real frame loop: SDL events put on its queue as the system would.
#include <SDL2/SDL.h>

namespace test_support {

// A left mouse button going down or up (SDL_MOUSEBUTTONDOWN / SDL_MOUSEBUTTONUP) at x, y.
inline void push_left_button(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

}  // namespace test_support
