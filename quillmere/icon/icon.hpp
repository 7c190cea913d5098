#pragma once
// The window's own icon, unless the application bundle supplies one.
#include <filesystem>
#include <optional>

#include "platform/gfx/image.hpp"

namespace quillmere::icon {

// None when the running executable sits in a bundle whose Resources hold "Quillmere.icns";
// otherwise the built-in 16/32/64 icon.
std::optional<gfx::Icon> window_icon();

// The same decision for a given executable path (empty: unknown) and built-in icon.
std::optional<gfx::Icon> window_icon_for(const std::filesystem::path& executable, gfx::Icon built_in);

}  // namespace quillmere::icon
