/*
 * Finds the squared distance to the nearest edge while counting crossings, so one pass gives both
 * size and sign of the result.
 */
#include "shapes.hpp"

#include <algorithm>

namespace artgen {

float sd_polygon(Vec2 p, std::span<const Vec2> v) {
  float best = dot(p - v[0], p - v[0]);
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    float t = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
    Vec2 d = w - e * t;
    best = std::min(best, dot(d, d));
    // Even-odd crossing test along +x.
    if ((v[i].y > p.y) != (v[j].y > p.y)) {
      // The edge's ends lie on opposite sides of p.y, so the divisor is not zero.
      float cross_x = v[i].x + (p.y - v[i].y) * (v[j].x - v[i].x) / (v[j].y - v[i].y);
      if (p.x < cross_x) inside = !inside;
    }
  }
  float d = std::sqrt(best);
  return inside ? -d : d;
}

}  // namespace artgen
