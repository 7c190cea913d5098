/*
 * Reads the first argument and builds the window's configuration from the command line. A plain
 * start asks the delegate first and yields no configuration when that has taken over.
 */
#include "main/entry.hpp"

#include "icon/window_icon.hpp"
#include "front/window_size.hpp"
#include "main/modes.hpp"

namespace app {
namespace {
constexpr const char* window_title = "Quillmere Launcher";
}

std::string first_argument(std::span<const std::string> args) { return args.size() > 1 ? args[1] : std::string(); }

std::optional<gfx::WindowConfig> window_config(std::span<const std::string> args,
                                               const std::function<bool()>& delegate) {
  // The order matters: the delegate may start another launcher, so it is called only after the
  // argument test passes. With "--resume", for example, it is not called.
  if (asks_delegate(first_argument(args)) && delegate()) return std::nullopt;
  const front::WindowSize size = front::window_size(args, 1000, 600);
  return gfx::WindowConfig{.title = window_title,
                           .width = size.width,
                           .height = size.height,
                           .high_dpi = true,
                           .sample_count = 4,
                           .fullscreen = false,
                           .resizable = true,
                           .icon = front::window_icon()};
}

}  // namespace app
