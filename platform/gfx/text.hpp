#pragma once
// TrueType text through FreeType. Glyphs are rasterised once per (font, pixel size) and kept.
// Measuring needs no window; drawing does. Loading and warming need no window either and may
// run on another thread while the main thread draws, as long as one thread at a time uses a
// given font (the default font included); the glyph atlas they share is locked.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "platform/gfx/types.hpp"
#include "platform/gfx/error.hpp"

namespace gfx {

class Font {
 public:
  struct Handle;
  Font() = default;
  explicit Font(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

  // Rasterises the characters (UTF-8) at this bitmap pixel size, so drawing them later does
  // not; text of size s is rasterised at ceil(s * dpi_scale()).
  void warm(std::string_view characters, std::uint16_t pixel_size) const;
  explicit operator bool() const { return handle_ != nullptr; }
  Handle* handle() const { return handle_.get(); }

 private:
  std::shared_ptr<Handle> handle_;
};

// Parses the font (the bytes are copied); fails on anything FreeType cannot read as a face.
GfxResult<Font> load_ttf_font(std::span<const std::uint8_t> bytes);
GfxResult<Font> load_ttf_font_file(const std::filesystem::path& path);
// DejaVu Sans, built in.
const Font& default_font();

// width: the pen's advance over the text; offset_y: from the top of the tallest glyph down to the
// baseline; height: from that top to the lowest glyph bottom. All times the scale.
struct TextDimensions {
  float width = 0;
  float height = 0;
  float offset_y = 0;
};

// font nullptr: the default font.
TextDimensions measure_text(std::string_view text, const Font* font, std::uint16_t font_size,
                            float font_scale);

struct TextParams {
  const Font* font = nullptr;  // nullptr: the default font
  std::uint16_t font_size = 20;
  float font_scale = 1;
  float font_scale_aspect = 1;  // horizontal stretch
  float rotation = 0;           // radians, about (x, y)
  Colour colour = WHITE;
};

// (x, y) is the left end of the baseline. Returns the text's dimensions.
TextDimensions draw_text(std::string_view text, float x, float y, const TextParams& params);

}  // namespace gfx
