#pragma once
// PNG bytes from 8-bit pixels, with no time or text chunks, so equal pixels give equal files.
#include <cstdint>
#include <vector>

namespace artgen {

// channels: 3 (RGB) or 4 (RGBA); rows top to bottom.
std::vector<std::uint8_t> encode_png(int width, int height, int channels, const std::vector<std::uint8_t>& pixels);

}  // namespace artgen
