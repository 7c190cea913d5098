#pragma once
// Whether a window shows its own icon or leaves it to the application bundle's icon file.
#include <filesystem>
#include <optional>

#include "platform/gfx/image.hpp"

namespace quillmere::icon {

// None when the executable (empty: unknown) sits in a bundle whose Resources hold
// "Quillmere.icns"; otherwise `built_in`.
std::optional<gfx::Icon> window_icon_for(const std::filesystem::path& executable, gfx::Icon built_in);

}  // namespace quillmere::icon
