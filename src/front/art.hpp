#pragma once
// The screen's two sans-serif fonts. Either may be absent; the screen then falls back.
#include <optional>

#include "platform/gfx/text.hpp"

namespace front {

struct Art {
  std::optional<gfx::Font> sans;       // Arial, or fontconfig's match for it
  std::optional<gfx::Font> sans_bold;  // Arial Bold, likewise

  // Reads both fonts and pre-renders the printable ASCII characters at every size the screen
  // draws them, so the first frames do not rasterise glyphs.
  static Art load();
};

}  // namespace front
