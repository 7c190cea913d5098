#pragma once
// The window task: the launcher's whole life on screen, called by the graphics layer once per
// frame. Start-up (icon, splash, glyph warm-up, art, hub, a handed-over ticket) runs in the
// first frames, then every frame goes through WindowState and is drawn by the screen.
#include <future>
#include <memory>
#include <string>

#include "main/fonts_ahead.hpp"
#include "main/services.hpp"
#include "platform/gfx/window.hpp"
#include "screen/observatory.hpp"

namespace app {

// Start-up work done on other threads while the window opens. Without it (an invalid future,
// no fonts) the task does the same itself when it loads the art.
struct Ahead {
  std::future<screen::Pictures> pictures;  // the screen's pictures, decoded
  std::shared_ptr<FontsAhead> fonts;       // the fonts, read and pre-rendered
};

// The frame task for gfx::run; it returns false once the task has ended. Everything the task
// owns goes when the graphics layer drops it.
gfx::FrameTask window(std::string argument, Services services, Ahead ahead = {});

}  // namespace app
