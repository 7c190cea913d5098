#pragma once
// The window task: the launcher's whole life on screen, called by the graphics layer once per
// frame. Start-up (icon, splash, glyph warm-up, art, hub, a handed-over ticket) runs in the
// first frames, then every frame goes through WindowState and is drawn by the screen.
#include <string>

#include "main/services.hpp"
#include "platform/gfx/window.hpp"

namespace app {

// The frame task for gfx::run; it returns false once the task has ended. Everything the task
// owns goes when the graphics layer drops it.
gfx::FrameTask window(std::string argument, Services services);

}  // namespace app
