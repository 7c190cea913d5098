#pragma once
// Colour forms of the figure: packed 0xRRGGBB, float RGBA 0..1 and the RGBA bytes of a vertex.
// All shading is baked into vertex colours here; the renderer does no lighting.
#include <array>
#include <cstdint>

namespace model {

using Packed = std::uint32_t;
using Bytes = std::array<std::uint8_t, 4>;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

// Each channel divided by 255; alpha 1.
inline Rgba unit(Packed colour) {
  return {static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
          static_cast<float>(colour & 0xFF) / 255.0f, 1.0f};
}

// An exact byte triple as a float colour, alpha 1.
inline Rgba from_bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

// truncate(c × 255) limited to 0..255; not-a-number gives 0.
inline std::uint8_t to_byte(float c) {
  float v = c * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

inline Bytes to_bytes(Rgba c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }

// The flat rule: four hard bands of d = the normal's dot with the flat light direction.
Rgba flat_light(float d, Packed colour);
Rgba flat_light(float d, const Rgba& base);  // base: the colour as unit floats
// The smooth rule: a continuous ramp of d = the normal's dot with the smooth light direction.
Bytes smooth_shade(float d, Packed colour);

}  // namespace model
