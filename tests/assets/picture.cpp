/*
 * Reads PNG data in two independent ways and measures the decoded pixels. png_header looks at the
 * raw bytes, so it reports the format as stored, while decode has libpng convert the image to
 * tightly packed RGBA. The averages and the spread all read that buffer through at(), which does
 * no bounds check.
 */
#include "picture.hpp"

#include <png.h>

#include <cmath>

namespace asset_test {

Header png_header(std::span<const std::uint8_t> png) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes is the signature (8) plus the whole IHDR chunk: length 4, type 4, data 13 and CRC 4.
  // This covers each index read below.
  if (png.size() < 33 || !std::equal(signature, signature + 8, png.begin())) return {};
  if (!std::equal(png.begin() + 12, png.begin() + 16, "IHDR")) return {};
  auto u32 = [&](std::size_t i) {
    return std::uint32_t(png[i]) << 24 | std::uint32_t(png[i + 1]) << 16 | std::uint32_t(png[i + 2]) << 8 | png[i + 3];
  };
  // The IHDR data starts at 8 + 4 + 4 = 16: width, height, then one byte each for depth and colour
  // type.
  return {u32(16), u32(20), png[24], png[25]};
}

Picture decode(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  Picture p{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 means rows without padding, which the index in at() relies on.
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return {};
  return p;
}

Colour Picture::at(int x, int y) const {
  const std::uint8_t* q = &rgba[(std::size_t(y) * width + x) * 4];
  return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f};
}

Colour Picture::mean_ring(float cx, float cy, float r0, float r1) const {
  Colour sum{0, 0, 0, 0};
  int n = 0;
  for (int y = int(cy - r1) - 1; y <= int(cy + r1) + 1; ++y)
    for (int x = int(cx - r1) - 1; x <= int(cx + r1) + 1; ++x) {
      // A ring may hang over the picture's edge; only the pixels inside count.
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
      if (d < r0 || d > r1) continue;
      Colour c = at(x, y);
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
      ++n;
    }
  float k = n ? 1.0f / float(n) : 0.0f;
  return {sum.r * k, sum.g * k, sum.b * k, sum.a * k};
}

Colour Picture::mean_box(int x0, int y0, int x1, int y1) const {
  Colour sum{0, 0, 0, 0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Colour c = at(x, y);
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    }
  // The box must hold at least one pixel and lie within the picture, as nothing is clipped here.
  float k = 1.0f / float((x1 - x0) * (y1 - y0));
  return {sum.r * k, sum.g * k, sum.b * k, sum.a * k};
}

float Picture::luminance_spread(int x0, int y0, int x1, int y1) const {
  double sum = 0, sum2 = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      double l = at(x, y).luminance();
      sum += l, sum2 += l * l, ++n;
    }
  double mean = sum / n;
  // Mean of squares minus squared mean: for the values 0 and 1, 0.5 - 0.25 = 0.25, so the spread
  // is 0.5. Rounding can leave a tiny negative number on a flat area, and max keeps sqrt from
  // returning NaN.
  return float(std::sqrt(std::max(0.0, sum2 / n - mean * mean)));
}

}  // namespace asset_test
