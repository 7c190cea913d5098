#pragma once
// The screen's two sans-serif fonts. Either may be absent; the screen then falls back.
#include <optional>

#include "platform/gfx/text.hpp"

namespace front {

struct Art {
  std::optional<gfx::Font> sans;       // Arial, or fontconfig's match for it
  std::optional<gfx::Font> sans_bold;  // Arial Bold, likewise

  // Reads both fonts and pre-renders the printable ASCII characters at every size the screen
  // draws them on a display of this scale, so the first frames do not rasterise glyphs. Needs
  // no window: the launcher runs it on a thread of its own while the window opens.
  static Art load(float display_scale);
  // Pre-renders the same glyphs for another display scale.
  void warm(float display_scale) const;
};

}  // namespace front
