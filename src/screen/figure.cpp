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

// FIGURE HOOK: the portrait of the figure comes from the hub (`Hub::hero`, which re-reads the
// saved look, advances the motion and renders into the preview's target) and is drawn by
// `Preview::draw_full_length`. Neither exists yet; once they do, these two functions are the
// only places to wire them: return `hub.hero()` here and call
// `frame.hub.preview.draw_full_length(*portrait)` in draw_portrait.
std::optional<gfx::Texture> prepare_portrait(hub::Hub&) { return std::nullopt; }

namespace {
void draw_portrait(const Frame&, const std::optional<gfx::Texture>& portrait) {
  if (!portrait) return;
}
}  // namespace

void draw_figure(const Frame& frame, const std::optional<gfx::Texture>& portrait) {
  const front::Layout& layout = frame.geometry.figure;
  layout.apply();
  draw_portrait(frame, portrait);
  const gfx::Vec2 mouse = frame.mouse_in(layout);
  heading_text_centred(frame.player->name, {.pixel_size = 44, .max_width = 178, .colour = front::gold}, 0, 47);
  const bool on_left = box_of(left_arrow).contains(mouse), on_right = box_of(right_arrow).contains(mouse);
  theme::arrow(left_arrow, -1, on_left);
  theme::arrow(right_arrow, 1, on_right);
  if (on_left || on_right || figure_area.contains(mouse))
    crisp_text_centred(texts::drag_to_rotate, frame.art.sans(), 13, 0, 79, front::cream);
}

}  // namespace screen
