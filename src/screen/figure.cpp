// The player's figure with its name, the two turn arrows and the drag hint, in figure units
// (the figure stands at the origin).
#include "front/palette.hpp"
#include "platform/gfx/text.hpp"
#include "screen/frame.hpp"
#include "screen/theme.hpp"
#include "screen/type.hpp"
#include "texts.hpp"

namespace screen {

void draw_figure(const Frame& frame, const std::optional<gfx::Texture>& portrait) {
  const front::Layout& layout = frame.geometry.figure;
  layout.apply();
  if (portrait) frame.hub.preview.draw_full_length(*portrait);
  const gfx::Vec2 mouse = frame.mouse_in(layout);
  heading_text_centred(frame.player->name,
                       {.font = frame.art.heading(), .pixel_size = 44, .max_width = 178, .colour = front::gold}, 0,
                       47);
  const bool on_left = places::figure_left_arrow.hit().contains(mouse);
  const bool on_right = places::figure_right_arrow.hit().contains(mouse);
  theme::arrow(places::figure_left_arrow.plate, -1, on_left);
  theme::arrow(places::figure_right_arrow.plate, 1, on_right);
  if (on_left || on_right || places::figure_drag_area.hit().contains(mouse))
    crisp_text_centred(texts::drag_to_rotate, frame.art.sans(), 13, 0, 79, front::cream);
}

}  // namespace screen
