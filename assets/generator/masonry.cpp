#include "masonry.hpp"

#include <cmath>

#include "noise.hpp"

namespace artgen {

float stone_grain(float x, float y, std::uint32_t seed) {
  float coarse = fbm(x * 0.015f, y * 0.015f, 4, seed) - 0.5f;
  float fine = fbm(x * 0.09f, y * 0.09f, 2, seed + 5u) - 0.5f;
  float stains = fbm(x * 0.004f, y * 0.012f, 3, seed + 9u) - 0.5f;
  return 1.0f + 0.28f * coarse + 0.14f * fine + 0.22f * stains;
}

Rgb ashlar(float x, float y, const Courses& k, Rgb stone) {
  float row_f = (y - k.y_origin) / k.height;
  float row = std::floor(row_f);
  auto r = std::int32_t(row);
  float in_row = (row_f - row) * k.height;  // 0 at the course's top
  // Joints along the course, each moved a little so the blocks differ in length.
  float offset = hash01(r, 0, k.seed) * k.block;
  float along = (x - offset) / k.block;
  float cell = std::floor(along);
  auto i = std::int32_t(cell);
  auto joint = [&](std::int32_t j) { return (float(j) + 0.35f * (hash01(r, j, k.seed + 3u) - 0.5f)) * k.block + offset; };
  float left = joint(i), right = joint(i + 1);
  if (x < left) right = left, left = joint(i - 1), --i;
  else if (x >= right) left = right, right = joint(i + 2), ++i;
  float to_vertical = std::fmin(x - left, right - x);
  float to_horizontal = std::fmin(in_row, k.height - in_row);
  float mortar = 1.0f - smoothstep(0.4f, 2.2f, std::fmin(to_vertical, to_horizontal));
  // Each block has its own tone; the upper edge is worn lighter, the lower one shadowed.
  float tone = 0.86f + 0.24f * hash01(r, i, k.seed + 7u);
  float warm = hash01(r, i, k.seed + 11u) - 0.5f;
  Rgb block = stone * tone + Rgb{0.025f, 0.008f, -0.012f} * warm;
  float bevel = 0.10f * smoothstep(4.0f, 1.5f, in_row) - 0.14f * smoothstep(k.height - 4.5f, k.height - 1.0f, in_row);
  block = block * (stone_grain(x, y, k.seed + 13u) + bevel);
  return mix(block, stone * 0.52f, mortar);
}

}  // namespace artgen
