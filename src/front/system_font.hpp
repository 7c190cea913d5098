#pragma once
// The screen's system fonts: the macOS supplemental font folder first, then whatever
// fontconfig offers for the same family and weight. Load time only, on any one thread at a time.
#include <optional>
#include <string_view>

#include "platform/gfx/text.hpp"

namespace front {

struct SystemFont {
  std::string_view file_name;           // in the supplemental folder, e.g. "Arial Bold.ttf"
  std::string_view fontconfig_pattern;  // e.g. "Arial:bold"
};

// Absent when neither source gives a font FreeType can read.
std::optional<gfx::Font> load_system_font(const SystemFont& font);

// The 95 printable ASCII characters, space to tilde.
std::string_view printable_ascii();

// Bitmap size of text of this size on a display of this scale (by default the open window's):
// size times the display scale, rounded up, at most 65535.
std::uint16_t display_pixel_size(float size, float display_scale);
std::uint16_t display_pixel_size(float size);

}  // namespace front
