/*
 * Loads the regular and bold fonts and fills their glyph caches, once during load and again
 * through warm when the display scale changes.
 */
#include "front/art.hpp"

#include "front/glyph_cache.hpp"
#include "front/system_font.hpp"

namespace front {
namespace {

constexpr float warm_sizes[] = {12, 13, 14, 15, 16, 17, 18, 20, 24};

void warm_font(const std::optional<gfx::Font>& font, float display_scale) {
  // An absent font is skipped. Sizes are design sizes: 13 at scale 1.5 is 19.5, so it is warmed at
  // 20 pixels.
  if (font)
    for (float size : warm_sizes) font->warm(printable_ascii, display_pixel_size(size, display_scale));
}

}  // namespace

Art Art::load(float display_scale) {
  Art art;
  art.sans = load_system_font({"Arial.ttf", "Arial"});
  warm_font(art.sans, display_scale);
  art.sans_bold = load_system_font({"Arial Bold.ttf", "Arial:bold"});
  warm_font(art.sans_bold, display_scale);
  return art;
}

void Art::warm(float display_scale) const {
  warm_font(sans, display_scale);
  warm_font(sans_bold, display_scale);
}

}  // namespace front
