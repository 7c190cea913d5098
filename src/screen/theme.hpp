#pragma once
// The framed panel with its gem ornaments, the framed button with its label and the round arrow
// button. They draw in the current camera, normally a layout, so sizes are design units.
#include <string_view>

#include "platform/gfx/text.hpp"
#include "platform/gfx/types.hpp"

namespace screen::theme {

void panel(gfx::Rect r);
// font nullptr: the graphics layer's default font.
void button(const gfx::Font* font, gfx::Rect r, std::string_view label, bool primary, bool highlighted);
// direction +1 points right, -1 left.
void arrow(gfx::Rect r, float direction, bool active);

// The label's nominal size and the width it leaves free: wide buttons (over 230 units) carry a
// sparkle at each end.
struct ButtonLabel {
  float size;
  float margin;
  bool stars;
};
ButtonLabel button_label(float width, bool primary);

}  // namespace screen::theme
