/*
 * Measures and draws a run of UTF-8 text by stepping a pen from glyph to glyph. Both functions
 * look glyphs up at the raster size for the display, collect pen travel and vertical reach in an
 * Extent, and scale the bitmap pixels back to drawing units. draw_text() also queues one quad per
 * visible glyph with the renderer, so the text reaches the screen at a later flush.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gfx/font_cache.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/gfx/state.hpp"
#include "platform/gfx/utf8.hpp"

namespace gfx {

namespace {

Font::Handle* handle_of(const Font* font) {
  const Font& chosen = font && *font ? *font : default_font();
  return chosen.handle();
}

// Pen travel, and the highest top and lowest bottom of the glyphs, in bitmap pixels.
struct Extent {
  float advance = 0;
  // The extremes start crossed, so the first glyph replaces both, and top staying below bottom
  // marks text without visible glyphs.
  int top = std::numeric_limits<int>::min();
  int bottom = std::numeric_limits<int>::max();

  // The size in `x_unit` and `y_unit` per bitmap pixel; no height while it holds no glyph.
  TextDimensions dimensions(float x_unit, float y_unit) const {
    TextDimensions out;
    out.width = advance * x_unit;
    // Both are measured upwards from the baseline: top 15 and bottom -4 give a height of 19 pixels
    // and an offset_y of 15.
    if (top >= bottom) {
      out.height = static_cast<float>(top - bottom) * y_unit;
      out.offset_y = static_cast<float>(top) * y_unit;
    }
    return out;
  }
};

Extent extent_of(Font::Handle& font, std::string_view text, std::uint16_t pixel_size) {
  Extent extent;
  detail::SizeCache& cache = font.cache(pixel_size);
  // next_code_point() moves i on by at least one byte, even over malformed input, so the loop
  // ends.
  for (size_t i = 0; i < text.size();) {
    const detail::Glyph& glyph = font.glyph(cache, pixel_size, detail::next_code_point(text, i));
    extent.advance += glyph.advance;
    if (glyph.height > 0) {
      extent.top = std::max(extent.top, glyph.top);
      extent.bottom = std::min(extent.bottom, glyph.top - glyph.height);
    }
  }
  return extent;
}

}  // namespace

TextDimensions measure_text(std::string_view text, const Font* font, std::uint16_t font_size, float font_scale) {
  Font::Handle* handle = handle_of(font);
  const std::uint16_t pixels = detail::raster_size(font_size);
  if (!handle || pixels == 0) return {};
  // Glyphs are rasterised at display resolution: at dpi 2 and scale 1, an advance of 30 bitmap
  // pixels measures 15 units.
  const float unit = font_scale / detail::window_state().dpi;
  return extent_of(*handle, text, pixels).dimensions(unit, unit);
}

TextDimensions draw_text(std::string_view text, float x, float y, const TextParams& params) {
  Font::Handle* font = handle_of(params.font);
  const std::uint16_t pixels = detail::raster_size(params.font_size);
  if (!font || pixels == 0) return {};
  const float sy = params.font_scale / detail::window_state().dpi;
  // The stretch affects only x. measure_text() takes no aspect, so its width agrees with the one
  // returned here when the aspect is 1.
  const float sx = sy * params.font_scale_aspect;
  const float c = std::cos(params.rotation), s = std::sin(params.rotation);
  const bool rotated = params.rotation != 0;
  std::uint8_t colour[4];
  detail::colour_to_bytes(params.colour, colour);
  auto& renderer = detail::renderer();
  auto& atlas = detail::atlas();
  detail::SizeCache& cache = font->cache(pixels);
  Extent extent;
  constexpr float texel_u = 1.0f / detail::AtlasPage::WIDTH, texel_v = 1.0f / detail::AtlasPage::HEIGHT;
  for (size_t i = 0; i < text.size();) {
    const detail::Glyph& glyph = font->glyph(cache, pixels, detail::next_code_point(text, i));
    if (glyph.slot.page >= 0) {
      extent.top = std::max(extent.top, glyph.top);
      extent.bottom = std::min(extent.bottom, glyph.top - glyph.height);
      // Whole bitmap pixels from the start, so glyphs drawn at scale 1 stay sharp.
      const float left = (std::round(extent.advance) + static_cast<float>(glyph.left)) * sx;
      // Glyph tops count upwards but y grows downwards, hence the sign.
      const float top = -static_cast<float>(glyph.top) * sy;
      const float w = static_cast<float>(glyph.width) * sx, h = static_cast<float>(glyph.height) * sy;
      const float u0 = static_cast<float>(glyph.slot.x) * texel_u, v0 = static_cast<float>(glyph.slot.y) * texel_v;
      const float u1 = u0 + static_cast<float>(glyph.width) * texel_u;
      const float v1 = v0 + static_cast<float>(glyph.height) * texel_v;
      const float corners[4][4] = {{left, top, u0, v0}, {left + w, top, u1, v0}, {left + w, top + h, u1, v1},
                                   {left, top + h, u0, v1}};
      // A glyph on another atlas page makes add() flush and start a new batch. The span is filled
      // before the next add(), which may move the storage.
      detail::Span span = renderer.add(atlas.texture(glyph.slot.page), 4, 6);
      for (int k = 0; k < 4; ++k) {
        float px = corners[k][0], py = corners[k][1];
        if (rotated) {
          // Turns the corner about the pen's start: at a quarter turn (10, 0) becomes (0, 10), so
          // text runs down. rx holds the new x because the y line still needs the old one.
          const float rx = px * c - py * s;
          py = px * s + py * c;
          px = rx;
        }
        span.vertices[k] = Vertex{{x + px, y + py, 0}, {corners[k][2], corners[k][3]},
                                  {colour[0], colour[1], colour[2], colour[3]}, {0, 0, 0, 0}};
      }
      const std::uint32_t order[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) span.indices[k] = span.base + order[k];
    }
    // Outside the test, so glyphs without a bitmap still move the pen.
    extent.advance += glyph.advance;
  }
  // Rotation is left out: these are the dimensions along the text's own axes.
  return extent.dimensions(sx, sy);
}

}  // namespace gfx
