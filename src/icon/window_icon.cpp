/*
 * Builds the window icon from the art's pixels at three sizes, each copied into an image of its
 * own.
 */
#include "icon/window_icon.hpp"

#include <iterator>

#include "assets/art.hpp"

namespace front {
namespace {

gfx::Image square(int size) {
  const auto pixels = art::icon_pixels(size);
  gfx::Image image{size, size, {}};
  image.rgba.assign(std::begin(pixels), std::end(pixels));
  return image;
}

}  // namespace

gfx::Icon window_icon() { return gfx::Icon{square(16), square(32), square(64)}; }

}  // namespace front
