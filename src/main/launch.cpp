#include "main/entry.hpp"

#include "main/services.hpp"
#include "main/window.hpp"

namespace app {

void launch(std::span<const std::string> args) {
  const auto config = window_config(args, launcher_delegate);
  if (!config) return;  // a newer launcher has been started in this one's place
  gfx::run(*config, window(first_argument(args), launcher_services()));
}

}  // namespace app
