#pragma once
// The screen's two text styles. Headings are rasterised at twice their nominal size and drawn
// at half scale (smaller when they would not fit), with an ink shadow. Crisp text is small type
// rasterised at the real pixel size and snapped to whole pixels, so it stays sharp at any
// window scale. Fonts may be nullptr: the graphics layer's default font.
#include <cstdint>
#include <string_view>

#include "platform/gfx/text.hpp"
#include "platform/gfx/types.hpp"

namespace screen {

struct Heading {
  const gfx::Font* font = nullptr;
  std::uint16_t pixel_size = 0;  // twice the nominal size
  float max_width = 0;
  gfx::Colour colour{};
};

// Left edge x; y is the line's vertical centre.
void heading_text(std::string_view text, const Heading& style, float x, float y);
void heading_text_centred(std::string_view text, const Heading& style, float centre, float y);

// Width of crisp text of design size `size` (measured at scale 1).
float crisp_width(std::string_view text, const gfx::Font* font, float size);

// (x, y) is the left end of the baseline, in the current camera's units.
void crisp_text(std::string_view text, const gfx::Font* font, float size, float x, float y, gfx::Colour colour);
void crisp_text_centred(std::string_view text, const gfx::Font* font, float size, float centre, float y,
                        gfx::Colour colour);
void crisp_text_right(std::string_view text, const gfx::Font* font, float size, float right, float y,
                      gfx::Colour colour);

// The bitmap size and scale crisp text of design size `size` gets under the current camera.
struct CrispSize {
  std::uint16_t pixel_size;
  float scale;
};
CrispSize crisp_size(float size);

}  // namespace screen
