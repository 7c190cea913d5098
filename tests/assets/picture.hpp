#pragma once
// Decoded pictures for the asset tests, with a few measurements.
#include <cstdint>
#include <span>
#include <vector>

namespace asset_test {

struct Header {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;  // colour type 2: RGB, 6: RGBA
};
// The PNG signature and IHDR chunk; all zero when they are not there.
Header png_header(std::span<const std::uint8_t> png);

struct Colour {
  float r, g, b, a;
  float luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  Colour at(int x, int y) const;
  // Mean over the pixels whose centres lie between radii r0 and r1 of (cx, cy).
  Colour mean_ring(float cx, float cy, float r0, float r1) const;
  Colour mean_box(int x0, int y0, int x1, int y1) const;  // [x0, x1) x [y0, y1)
  float luminance_spread(int x0, int y0, int x1, int y1) const;  // standard deviation
};

// Any PNG as 8-bit RGBA; an empty picture when it does not decode.
Picture decode(std::span<const std::uint8_t> png);

}  // namespace asset_test
