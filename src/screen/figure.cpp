// The player's figure with its name, the two turn arrows and the drag hint, in figure units
// (the figure stands at the origin).
#include "front/palette.hpp"
#include "platform/gfx/text.hpp"
#include "screen/frame.hpp"
#include "screen/theme.hpp"
#include "screen/type.hpp"
#include "texts.hpp"

namespace screen {
namespace {

constexpr gfx::Rect left_arrow{-131, 29, 36, 36};
constexpr gfx::Rect right_arrow{95, 29, 36, 36};
constexpr Box figure_area{-168, -357, 168, 23};

}  // namespace

// The figure's portrait for this frame, rendered off-screen before anything else is drawn.
std::optional<gfx::Texture> prepare_portrait(hub::Hub& hub) { return hub.hero(); }

void draw_figure(const Frame& frame, const std::optional<gfx::Texture>& portrait) {
  const front::Layout& layout = frame.geometry.figure;
  layout.apply();
  if (portrait) frame.hub.preview.draw_full_length(*portrait);
  const gfx::Vec2 mouse = frame.mouse_in(layout);
  heading_text_centred(frame.player->name, {.pixel_size = 44, .max_width = 178, .colour = front::gold}, 0, 47);
  const bool on_left = box_of(left_arrow).contains(mouse), on_right = box_of(right_arrow).contains(mouse);
  theme::arrow(left_arrow, -1, on_left);
  theme::arrow(right_arrow, 1, on_right);
  if (on_left || on_right || figure_area.contains(mouse))
    crisp_text_centred(texts::drag_to_rotate, frame.art.sans(), 13, 0, 79, front::cream);
}

}  // namespace screen
