#include "main/entry.hpp"

#include <future>
#include <system_error>

#include "main/services.hpp"
#include "main/window.hpp"

namespace app {
namespace {

// Decoding the pictures takes longer than anything else the launcher does before its first
// frame; it runs on a thread of its own while the window and its graphics context open.
std::future<screen::Pictures> decode_pictures_ahead() {
  try {
    return std::async(std::launch::async, [] { return screen::Pictures::decode(); });
  } catch (const std::system_error&) {
    return {};  // no thread: the window task decodes them itself
  }
}

}  // namespace

void launch(std::span<const std::string> args) {
  const auto config = window_config(args, launcher_delegate);
  if (!config) return;  // a newer launcher has been started in this one's place
  gfx::run(*config, window(first_argument(args), launcher_services(), decode_pictures_ahead()));
}

}  // namespace app
