#pragma once
// Time and the input of the current frame. Valid inside the frame task.
#include <optional>
#include <string>

#include "platform/gfx/types.hpp"

namespace gfx {

enum class Key { Escape, Enter, Tab, Space, Left, Right, N, Other };

double time();        // seconds since program start
float frame_time();   // seconds between the starts of the previous and this frame (0 on the first)
float screen_width();   // window size in logical points
float screen_height();
float dpi_scale();      // framebuffer pixels per logical point

Vec2 mouse_position();  // logical points from the window's top-left corner
bool mouse_pressed();   // the left button went down during this frame
bool mouse_down();      // the left button is held

bool key_pressed(Key key);              // went down during this frame (key repeats do not count)
std::optional<Key> last_key_pressed();  // the last key that went down during this frame
const std::u32string& typed_characters();  // text typed during this frame

// Forgets this frame's key presses, typed characters and button press, so nothing else in the
// frame acts on them. What is held stays held.
void clear_input_queue();

}  // namespace gfx
