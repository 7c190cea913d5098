#pragma once
// The application icon of the running launcher's build, from its bundle.
#include <filesystem>
#include <optional>

#ifndef __APPLE__
#include "platform/gfx/image.hpp"
#endif

namespace updates::macos {

// Sets the application icon from Contents/Resources/Quillmere-<build>.icns when the running
// program is inside a bundle that holds it; does nothing otherwise.
void refresh_icon();

#ifndef __APPLE__
// The picture refresh_icon sets for a program at `executable`: the largest PNG entry of the
// build icon two folders up, decoded. Nothing when there is no such icon.
std::optional<gfx::Image> build_icon_image(const std::filesystem::path& executable);
#endif

}  // namespace updates::macos
