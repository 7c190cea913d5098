/*
 * Binds the window task's outside actions to the real implementations, adding the build settings
 * to those that need them.
 */
#include "main/services.hpp"

#include "main/work.hpp"
#include "platform/gfx/window.hpp"
#include "platform/settings.hpp"
#include "updates/delegate.hpp"
#include "updates/bundles/game.hpp"
#include "icon/refresh_icon.hpp"
#include "updates/start.hpp"

namespace app {

Services launcher_services() {
  const Settings& settings = build_settings();
  // The lambdas hold a reference to the settings, which must therefore outlive every copy of these
  // Services. read_look is not named and keeps its default, appearance::look.
  return Services{
      .work = [&settings](updates::Input input) { return work(std::move(input), settings); },
      .verify_play =
          [&settings](const std::filesystem::path& executable, const updates::Artifact& expected) {
            return updates::macos::game::verify_play(executable, expected, settings);
          },
      .start = updates::start,
      .raise_window = gfx::raise_window,
      .refresh_icon = updates::macos::refresh_icon,
  };
}

bool launcher_delegate() { return updates::delegate(build_settings()); }

}  // namespace app
