/*
 * Gathers the mouse button and key state into one plain value that Hub::input can route without
 * asking gfx itself.
 */
#include "hub/controls.hpp"

#include "platform/gfx/input.hpp"

namespace hub {

Controls controls_now() {
  return Controls{
      .pressed = gfx::mouse_pressed(),
      .held = gfx::mouse_down(),
      .left = gfx::key_pressed(gfx::Key::Left),
      .right = gfx::key_pressed(gfx::Key::Right),
      .escape = gfx::key_pressed(gfx::Key::Escape),
      .n = gfx::key_pressed(gfx::Key::N),
  };
}

}  // namespace hub
