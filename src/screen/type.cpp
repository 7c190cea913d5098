/*
 * Measures, sizes and places single lines of text for the current camera. Headings pass through
 * heading_at, which shrinks them to a maximum width and centres them vertically; crisp text passes
 * through crisp_text, which matches the bitmap to the target's pixels. The centred and
 * right-aligned forms only work out a left edge first. Since crisp sizes depend on the camera, the
 * layout must be applied before crisp text is drawn.
 */
#include "screen/type.hpp"

#include <algorithm>
#include <cmath>

#include "front/palette.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/input.hpp"

namespace screen {
namespace {

// Clamps first because converting an out-of-range float to an integer is undefined in C++.
// Fractions are cut off: 14.6 becomes 14.
std::uint16_t as_font_size(float size) {
  return static_cast<std::uint16_t>(std::clamp(size, 0.0f, 65535.0f));
}

void heading_at(std::string_view text, const Heading& style, float y, bool centred, float anchor) {
  const gfx::TextDimensions size = gfx::measure_text(text, style.font, style.pixel_size, 1);
  // With max_width 554, a text measured at 1000 keeps the full 0.5, while one measured at 1385 is
  // reduced to 0.4.
  const float s = std::min(style.max_width / std::max(size.width, 1.0f), 0.5f);
  // Offsets the baseline so that the scaled text box has its middle at y.
  const float baseline = y + s * (size.offset_y - size.height / 2);
  const float x = centred ? anchor - size.width * s / 2 : anchor;
  gfx::TextParams params{.font = style.font, .font_size = style.pixel_size, .font_scale = s, .colour = front::ink};
  gfx::draw_text(text, x, baseline + 1.5f, params);
  params.colour = style.colour;
  gfx::draw_text(text, x, baseline, params);
}

}  // namespace

void heading_text(std::string_view text, const Heading& style, float x, float y) {
  heading_at(text, style, y, false, x);
}

void heading_text_centred(std::string_view text, const Heading& style, float centre, float y) {
  heading_at(text, style, y, true, centre);
}

// Uses the design size and not the bitmap size from crisp_size, so a layout built on these widths
// does not shift when the window is scaled.
float crisp_width(std::string_view text, const gfx::Font* font, float size) {
  return gfx::measure_text(text, font, as_font_size(size), 1).width;
}

CrispSize crisp_size(float size) {
  const float u = gfx::camera_font_scale();
  // q is bitmap pixels per design unit. With u = 0.5 and a dpi scale of 1 it is 2, so size 14 gets
  // 28 pixels at scale 0.5; with u = 1.25 it is held at 0.85, giving 12 pixels at scale 1.17.
  const float q = std::clamp(1.0f / (u * gfx::dpi_scale()), 0.85f, 2.0f);
  const float pixels = std::min(std::floor(q * size + 0.5f), 65535.0f);
  // At least one pixel, as the scale below divides by it.
  const auto pixel_size = static_cast<std::uint16_t>(std::max(pixels, 1.0f));
  return {pixel_size, size / pixel_size};
}

void crisp_text(std::string_view text, const gfx::Font* font, float size, float x, float y, gfx::Colour colour) {
  // u serves as the size of one target pixel: with u = 0.5, an x of 10.3 snaps to 10.5.
  const float u = gfx::camera_font_scale();
  const CrispSize crisp = crisp_size(size);
  // Whole pixels of the current target, so the glyph bitmaps are not resampled.
  const float px = u * std::round(x / u), py = u * std::round(y / u);
  gfx::draw_text(text, px, py, {.font = font, .font_size = crisp.pixel_size, .font_scale = crisp.scale, .colour = colour});
}

void crisp_text_centred(std::string_view text, const gfx::Font* font, float size, float centre, float y,
                        gfx::Colour colour) {
  crisp_text(text, font, size, centre - crisp_width(text, font, size) / 2, y, colour);
}

void crisp_text_right(std::string_view text, const gfx::Font* font, float size, float right, float y,
                      gfx::Colour colour) {
  crisp_text(text, font, size, right - crisp_width(text, font, size), y, colour);
}

}  // namespace screen
