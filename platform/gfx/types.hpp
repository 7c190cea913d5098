#pragma once
// Small value types shared by every part of the graphics layer.
#include <cstdint>

namespace gfx {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// Top-left corner and size; y grows downwards in screen and design units.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

// RGBA, each channel 0..1, not premultiplied.
struct Colour {
  float r = 0, g = 0, b = 0, a = 0;
};

inline constexpr Colour WHITE{1, 1, 1, 1};
inline constexpr Colour BLACK{0, 0, 0, 1};
inline constexpr Colour BLANK{0, 0, 0, 0};

// Each channel byte / 255.
constexpr Colour colour_bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Packed 0xRRGGBB (bits 24..31 ignored), opaque.
constexpr Colour colour_hex(std::uint32_t rgb) {
  return colour_bytes(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb));
}

}  // namespace gfx
