#include "main/entry.hpp"

#include <future>
#include <system_error>
#include <utility>

#include "assets/art.hpp"
#include "main/services.hpp"
#include "main/window.hpp"
#include "platform/gfx/image.hpp"

namespace app {
namespace {

// Decoding the pictures takes longer than anything else the launcher does before its first
// frame; it runs on a thread of its own while the window and its graphics context open, as
// the fonts do (FontsAhead).
// The painting takes four times as long as the logo, so the logo has a thread of its own.
std::future<screen::Pictures> decode_pictures_ahead() {
  try {
    auto logo = std::async(std::launch::async, [] { return gfx::decode_png(art::logo_png()); });
    return std::async(std::launch::async, [logo = std::move(logo)]() mutable {
      return screen::Pictures{.background = gfx::decode_png(art::background_png()), .logo = logo.get()};
    });
  } catch (const std::system_error&) {
    return {};  // no thread: the window task decodes them itself
  }
}

}  // namespace

void launch(std::span<const std::string> args) {
  auto config = window_config(args, launcher_delegate);
  if (!config) return;  // a newer launcher has been started in this one's place
  auto fonts = std::make_shared<FontsAhead>();
  if (fonts->started()) config->opened = [fonts](float display_scale) { fonts->scale_known(display_scale); };
  else fonts.reset();
  gfx::run(*config, window(first_argument(args), launcher_services(),
                           Ahead{.pictures = decode_pictures_ahead(), .fonts = fonts}));
}

}  // namespace app
