#pragma once
// A font's face and its rasterised glyphs, one cache per bitmap pixel size. Not part of the API.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/atlas.hpp"
#include "platform/gfx/text.hpp"

namespace gfx {

namespace detail {

struct Glyph {
  bool ready = false;
  AtlasSlot slot;     // where the bitmap is (page -1: nothing to draw)
  int width = 0, height = 0;
  int left = 0, top = 0;  // bitmap offset from the pen, pixels, top upwards
  float advance = 0;      // pixels
};

struct SizeCache {
  std::array<Glyph, 128> ascii;
  std::unordered_map<char32_t, Glyph> other;
};

// Bitmap pixel size for text of this size on this display.
std::uint16_t raster_size(std::uint16_t font_size);

}  // namespace detail

struct Font::Handle {
  std::vector<std::uint8_t> bytes;  // FreeType reads the face from here
  FT_Face face = nullptr;
  std::uint16_t face_size = 0;  // pixel size the face is set to
  std::unordered_map<std::uint16_t, std::unique_ptr<detail::SizeCache>> sizes;
  std::uint16_t last_size = 0;
  detail::SizeCache* last_cache = nullptr;
  ~Handle();

  detail::SizeCache& cache(std::uint16_t pixel_size);
  // The glyph, rasterised into the atlas on first use.
  const detail::Glyph& glyph(detail::SizeCache& cache, std::uint16_t pixel_size, char32_t code_point);
};

}  // namespace gfx
