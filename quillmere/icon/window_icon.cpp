/*
 * Builds the window icon from the generated art in three square sizes; a build without that art
 * gives none.
 */
#include "platform/os/process.hpp"
#include "quillmere/icon/icon.hpp"

// The icon pixels are generated into q_art at build time.
#if __has_include("assets/art.hpp")
#include "assets/art.hpp"
#define QUILLMERE_HAS_ART 1
#endif

namespace quillmere::icon {

#ifdef QUILLMERE_HAS_ART
namespace {
gfx::Image square(int size) {
  const auto pixels = art::icon_pixels(size);
  gfx::Image image{size, size, {}};
  image.rgba.assign(std::begin(pixels), std::end(pixels));
  return image;
}
}  // namespace

std::optional<gfx::Icon> window_icon() {
  // An executable path that cannot be found goes on as an empty one, meaning unknown.
  return window_icon_for(os::executable_path().value_or(std::filesystem::path()),
                         gfx::Icon{square(16), square(32), square(64)});
}
#else
std::optional<gfx::Icon> window_icon() { return std::nullopt; }
#endif

}  // namespace quillmere::icon
