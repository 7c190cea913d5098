#pragma once
// The launcher's start: decide whether this process shows a window at all, configure it and
// hand the main thread to the graphics layer until the window task ends.
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/gfx/window.hpp"

namespace app {

// The first argument after the program name, empty when there is none; the rest is ignored.
std::string first_argument(std::span<const std::string> args);

// The window these arguments open (`args` starts with the program name), or none when a plain
// start has handed over to a newer installed launcher (`delegate` returned true). `delegate`
// is asked only when there is no first argument.
std::optional<gfx::WindowConfig> window_config(std::span<const std::string> args,
                                               const std::function<bool()>& delegate);

// The whole program; returns when it is to end.
void launch(std::span<const std::string> args);

}  // namespace app
