#pragma once
// The launcher window's icon, from the launcher's own art.
#include "platform/gfx/image.hpp"

namespace front {

// The built-in 16/32/64 icon.
gfx::Icon window_icon();

}  // namespace front
