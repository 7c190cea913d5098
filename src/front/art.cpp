#include "front/art.hpp"

#include "front/system_font.hpp"

namespace front {
namespace {

constexpr float warm_sizes[] = {12, 13, 14, 15, 16, 17, 18, 20, 24};

std::optional<gfx::Font> load_warm(const SystemFont& which) {
  auto font = load_system_font(which);
  if (font)
    for (float size : warm_sizes) font->warm(printable_ascii(), display_pixel_size(size));
  return font;
}

}  // namespace

Art Art::load() {
  Art art;
  art.sans = load_warm({"Arial.ttf", "Arial"});
  art.sans_bold = load_warm({"Arial Bold.ttf", "Arial:bold"});
  return art;
}

}  // namespace front
