#include "quillmere/icon/icon.hpp"

#include <system_error>

namespace quillmere::icon {

std::optional<gfx::Icon> window_icon_for(const std::filesystem::path& executable, gfx::Icon built_in) {
  if (!executable.empty() && executable.has_parent_path()) {
    const auto bundle_icon = executable.parent_path() / "../Resources/Quillmere.icns";
    std::error_code error;
    // The bundle's icon file supplies the window and dock icon.
    if (std::filesystem::is_regular_file(bundle_icon, error)) return std::nullopt;
  }
  return built_in;
}

}  // namespace quillmere::icon
