/*
 * Answers questions about time and the current frame's input by reading the shared window state.
 * Apart from the clock nothing is kept here, so clearing the queue changes what later calls in the
 * same frame see.
 */
#include "platform/gfx/input.hpp"

#include <chrono>

#include "platform/gfx/state.hpp"

namespace gfx {

namespace {
const auto program_start = std::chrono::steady_clock::now();
}

// The steady clock keeps this from jumping when the system time is changed.
double time() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - program_start).count(); }

float frame_time() { return detail::window_state().frame_time; }
float screen_width() { return detail::window_state().width; }
float screen_height() { return detail::window_state().height; }
float dpi_scale() { return detail::window_state().dpi; }

Vec2 mouse_position() { return detail::window_state().input.mouse; }
bool mouse_pressed() { return detail::window_state().input.pressed; }
bool mouse_down() { return detail::window_state().input.down; }

bool key_pressed(Key key) { return detail::window_state().input.keys[static_cast<size_t>(key)]; }
std::optional<Key> last_key_pressed() { return detail::window_state().input.last_key; }
// A reference to the live string: clear_input_queue empties it under a caller still holding it.
const std::u32string& typed_characters() { return detail::window_state().input.typed; }

void clear_input_queue() {
  auto& input = detail::window_state().input;
  input.keys = {};
  input.last_key.reset();
  input.typed.clear();
  input.pressed = false;
}

}  // namespace gfx
