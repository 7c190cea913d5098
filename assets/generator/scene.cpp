#include "scene.hpp"

#include <algorithm>

namespace artgen::scene {

float opening_distance(Vec2 p) {
  // Round top: the ellipse; below the springing line: the straight pier face.
  float top = sd_ellipse(p, {arch_cx, arch_cy}, arch_a, arch_b);
  float side = pier_right - p.x;
  if (p.y >= arch_cy) return side;
  return std::max(top, side);
}

}  // namespace artgen::scene
