#pragma once
// The launcher's embedded art and data, generated at build time by assets/generator.
//
//   background_png()   the terrace painting, 1586 x 992 RGB PNG
//   logo_png()         the "Quillmere" wordmark, 1100 x 440 RGBA PNG
//   icon_pixels(s)     the window icon at s = 16, 32 or 64: s*s*4 bytes of RGBA, rows top to bottom
//   studio_glyphs()    the studio splash's five 5 x 8 glyphs (8 rows each, bit 4 leftmost)
//   data(name)         the bytes of assets/data/<name>, if that file was there at build time
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace art {

inline constexpr int background_width = 1586, background_height = 992;
inline constexpr int logo_width = 1100, logo_height = 440;

using Bytes = std::span<const std::uint8_t>;

Bytes background_png();
Bytes logo_png();
// Empty for any size but 16, 32 and 64.
Bytes icon_pixels(int size);

// Top row first; in each row bit 4 is the leftmost cell and bit 0 the rightmost.
using Glyph = std::array<std::uint32_t, 8>;
const std::array<Glyph, 5>& studio_glyphs();

std::optional<Bytes> data(std::string_view name);

}  // namespace art
