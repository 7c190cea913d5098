// The studio's wordmark for the splash: K S T R N, its name without the vowels, in 5 x 8 blocks.
#include "assets/art.hpp"

namespace art {

const std::array<Glyph, 5>& studio_glyphs() {
  static constexpr std::array<Glyph, 5> glyphs = {{
      {0b10001, 0b10010, 0b10100, 0b11000, 0b11000, 0b10100, 0b10010, 0b10001},  // K
      {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b00001, 0b11110},  // S
      {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // T
      {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001, 0b10001},  // R
      {0b10001, 0b11001, 0b11001, 0b10101, 0b10101, 0b10011, 0b10011, 0b10001},  // N
  }};
  return glyphs;
}

}  // namespace art
