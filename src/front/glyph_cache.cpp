/*
 * Turns a text size into whole bitmap pixels, testing the limits before the cast because
 * converting an out-of-range float is undefined.
 */
#include "front/glyph_cache.hpp"

#include <cmath>

namespace front {

std::uint16_t display_pixel_size(float size, float display_scale) {
  const float pixels = std::ceil(size * display_scale);
  return pixels >= 65535.0f ? 65535 : pixels <= 0.0f ? 0 : static_cast<std::uint16_t>(pixels);
}

}  // namespace front
