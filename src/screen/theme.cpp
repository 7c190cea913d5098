/*
 * Builds each framed shape as a stack of filled shapes, painted from the largest to the smallest.
 * Each layer covers the middle of the one before and leaves only a thin rim of it visible, so the
 * order of the calls makes the frame. Panel and button share inset for their layers, and button
 * asks button_label how much room its text may take. Nothing is kept between calls: hover and
 * emphasis arrive as arguments.
 */
#include "screen/theme.hpp"

#include <algorithm>

#include "front/facet.hpp"
#include "front/palette.hpp"
#include "platform/gfx/draw.hpp"

namespace screen::theme {
namespace {

constexpr gfx::Colour bronze = gfx::colour_bytes(149, 96, 58);

void diamond(float x, float y, float radius, gfx::Colour colour) { gfx::draw_poly(x, y, 4, radius, 0, colour); }

// The side factor mirrors one wing to the left and right. The wings come first because the gem's
// stacked diamonds must cover the 10 unit high base they share at cx.
void ornament(float cx, float cy) {
  for (float side : {-1.0f, 1.0f}) {
    gfx::draw_triangle({cx + 22 * side, cy}, {cx, cy - 5}, {cx, cy + 5}, bronze);
    diamond(cx + 22 * side, cy, 3, front::gold);
  }
  diamond(cx, cy, 11, gfx::colour_bytes(69, 27, 45));
  diamond(cx, cy, 9.5f, front::gold);
  diamond(cx, cy, 7, gfx::colour_bytes(142, 18, 49));
  diamond(cx, cy - 1.6f, 4.7f, gfx::colour_bytes(238, 53, 81));
  diamond(cx - 1, cy - 3, 1.8f, gfx::colour_bytes(255, 191, 154));  // the gem's glint
}

// A negative amount grows the rectangle: a width of 100 becomes 96 with by = 2 and 104 with by =
// -2. Nothing stops the size from going negative when by exceeds half of it.
gfx::Rect inset(gfx::Rect r, float by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

}  // namespace

// Paints outside r as well: 2 units all round, and up to 11 above and below where the gems sit
// centred on the edges. Neighbouring items need that much clearance.
void panel(gfx::Rect r) {
  front::facet(15, inset(r, -2), 0x361F2B, 0x100B18);
  front::facet(14, r, 0xF7D690, 0x9D6939);
  front::facet(13, inset(r, 2), 0x40273A, 0x160D21);
  front::facet(11, inset(r, 5), 0x826043, 0x826043);
  front::facet(10.5f, inset(r, 6), 0x2B203A, 0x130E23);
  ornament(r.x + r.w / 2, r.y);
  ornament(r.x + r.w / 2, r.y + r.h);
}

// A width of exactly 230 still counts as narrow. The wide margin of 74 leaves 37 units at each
// end, which keeps the label 14 units away from the star centres at 23.
ButtonLabel button_label(float width, bool primary) {
  if (width > 230) return {primary ? 24.0f : 17.0f, 74, true};
  return {primary ? 17.0f : 16.0f, 22, false};
}

void button(const gfx::Font* font, gfx::Rect r, std::string_view label, bool primary, bool highlighted) {
  front::facet(10, inset(r, -1.5f), 0x45251C, 0x0F0912);
  front::facet(9, r, highlighted ? 0xFFF0AD : 0xE5B974, 0x9C6736);
  front::facet(8, inset(r, 2), 0x3A1923, 0x5B3434);
  const std::uint32_t rim = primary ? 0xF08454 : 0x78586D;
  front::facet(7, inset(r, 3), rim, rim);
  if (primary)
    front::facet(6.5f, inset(r, 4), highlighted ? 0xE6503C : 0xC83737, highlighted ? 0x9D1025 : 0x790E27);
  else
    front::facet(6.5f, inset(r, 4), highlighted ? 0x63456A : 0x42304F, highlighted ? 0x321E46 : 0x1C132D);

  const ButtonLabel style = button_label(r.w, primary);
  if (style.stars) {
    front::star(r.x + 23, r.y + r.h / 2, 7);
    front::star(r.x + r.w - 23, r.y + r.h / 2, 7);
  }
  // Rasterised at twice the nominal size and drawn at half scale or less: size 24 gives a 48 pixel
  // bitmap. The cap keeps the conversion to 16 bits in range.
  const auto pixel_size = static_cast<std::uint16_t>(std::min(2 * style.size, 65535.0f));
  const gfx::TextDimensions size = gfx::measure_text(label, font, pixel_size, 1);
  // Shrinks a label that is too wide: a 300 unit button has 226 free, so a text measured at 600
  // gets about 0.38 and not 0.5. The lower bound of 1 prevents a division by zero for an empty
  // label.
  const float s = std::min((r.w - style.margin) / std::max(size.width, 1.0f), 0.5f);
  const float left = (r.x + r.w / 2) - size.width * s / 2;
  const float baseline = (r.y + r.h / 2) + s * (size.offset_y - size.height / 2);
  gfx::TextParams params{.font = font, .font_size = pixel_size, .font_scale = s, .colour = front::ink};
  gfx::draw_text(label, left, baseline + 1.5f, params);
  params.colour = primary || highlighted ? front::cream : front::gold;
  gfx::draw_text(label, left, baseline, params);
}

// d mirrors the chevron: both strokes start at cx - 2 * d and meet at cx + 2 * d, so its sign
// decides which way the tip points.
void arrow(gfx::Rect r, float d, bool active) {
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  const float radius = 0.43f * r.h;
  gfx::draw_circle(cx, cy, radius, active ? gfx::colour_bytes(255, 220, 138) : gfx::colour_bytes(181, 138, 88));
  gfx::draw_circle(cx, cy, radius - 1.3f, active ? gfx::colour_bytes(87, 52, 85) : gfx::colour_bytes(29, 20, 45));
  const gfx::Colour chevron = active ? front::cream : front::gold;
  gfx::draw_line(cx - 2 * d, cy - 4, cx + 2 * d, cy, 1.8f, chevron);
  gfx::draw_line(cx - 2 * d, cy + 4, cx + 2 * d, cy, 1.8f, chevron);
}

}  // namespace screen::theme
