#pragma once
// What the glyph caches are filled with ahead of drawing, so that no frame rasterises glyphs.
#include <cstdint>
#include <string_view>

namespace front {

// The 95 printable ASCII characters, space to tilde.
inline constexpr std::string_view printable_ascii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// Bitmap size of text of this size on a display of this scale: size times the scale in single
// precision, rounded up, at most 65535.
std::uint16_t display_pixel_size(float size, float display_scale);

}  // namespace front
