#pragma once
// The window task: the launcher's whole life on screen, called by the graphics layer once per
// frame. Start-up (icon, splash, glyph warm-up, art, hub, a handed-over ticket) runs in the
// first frames, then every frame goes through WindowState and is drawn by the screen.
#include <future>
#include <string>

#include "main/services.hpp"
#include "platform/gfx/window.hpp"
#include "screen/observatory.hpp"

namespace app {

// The frame task for gfx::run; it returns false once the task has ended. Everything the task
// owns goes when the graphics layer drops it. `pictures`, when valid, delivers the screen's
// pictures decoded ahead of time; without it the task decodes them when it loads the art.
gfx::FrameTask window(std::string argument, Services services, std::future<screen::Pictures> pictures = {});

}  // namespace app
