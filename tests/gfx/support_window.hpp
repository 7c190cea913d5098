#pragma once
// Pixel helpers for the tests that draw into the test window.
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/image.hpp"

namespace gfx_test {

inline constexpr int WIDTH = 200;
inline constexpr int HEIGHT = 120;

struct Pixel {
  int r, g, b, a;
};

inline Pixel at(const gfx::Image& image, int x, int y) {
  const std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

inline bool near(Pixel p, int r, int g, int b, int tolerance = 3) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

}  // namespace gfx_test
