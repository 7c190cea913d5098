#pragma once
// The launcher window's icon, from the launcher's own art.
#include <optional>

#include "platform/gfx/image.hpp"

namespace front {

// None when the running executable sits in a bundle whose Resources hold "Quillmere.icns";
// otherwise the built-in 16/32/64 icon.
std::optional<gfx::Icon> window_icon();

}  // namespace front
