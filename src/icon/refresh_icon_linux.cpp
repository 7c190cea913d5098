// The build icon as the window icon: Linux has no application icon apart from the window's.
#include <string>
#include <vector>

#include "platform/bundle/icns.hpp"
#include "platform/gfx/window.hpp"
#include "platform/os/process.hpp"
#include "platform/os/regular_file.hpp"
#include "updates/build_number.hpp"
#include "icon/refresh_icon.hpp"

namespace updates::macos {
namespace {

// 16 MiB, the limit handed to the file read.
constexpr std::size_t icon_limit = 16u << 20;

// Copies the file's content into unsigned bytes, the form handed to largest_png.
std::optional<std::vector<std::uint8_t>> read_icon(const std::filesystem::path& file) {
  auto bytes = os::read_regular(file, icon_limit);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace

std::optional<gfx::Image> build_icon_image(const std::filesystem::path& executable) {
  // For Contents/MacOS/launcher two steps up is Contents. A path too short for that, such as a
  // bare file name, ends up empty and gives no icon.
  auto contents = executable.parent_path().parent_path();
  if (contents.empty()) return std::nullopt;
  auto bytes = read_icon(contents / "Resources" / ("Quillmere-" + std::to_string(launcher_build()) + ".icns"));
  if (!bytes) return std::nullopt;
  auto png = bundle::largest_png(*bytes);
  if (!png) return std::nullopt;
  auto image = gfx::decode_png(*png);
  if (!image) return std::nullopt;
  return std::move(*image);
}

// Best effort: without an executable path, a readable icon file or a PNG in it that decodes, the
// window icon is left as it was.
void refresh_icon() {
  auto executable = os::executable_path();
  if (!executable) return;
  if (auto image = build_icon_image(*executable)) gfx::set_window_icon(*image);
}

}  // namespace updates::macos
