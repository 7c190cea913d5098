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

}  // namespace front
