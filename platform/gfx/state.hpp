#pragma once
// The one window's state, shared by the layer's own files. Not part of the API.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/input.hpp"
#include "platform/gfx/types.hpp"

namespace gfx::detail {

struct FrameInput {
  Vec2 mouse;
  bool pressed = false;
  bool down = false;
  std::array<bool, 8> keys{};
  std::optional<Key> last_key;
  std::u32string typed;
};

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Bumped whenever a context is created, so GL names from an older context are never deleted.
  std::uint32_t generation = 0;
  float width = 0, height = 0;  // points
  int framebuffer_width = 0, framebuffer_height = 0;
  float dpi = 1;
  double frame_start = 0;
  float frame_time = 0;
  FrameInput input;
};

WindowState& window_state();
// Whether GL objects of this generation may still be deleted.
bool context_alive(std::uint32_t generation);

}  // namespace gfx::detail
