#pragma once
// Signed distances (negative inside) of the few shapes the pictures are built from.
#include <cmath>
#include <span>

namespace artgen {

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }

inline float sd_circle(Vec2 p, Vec2 centre, float radius) { return length(p - centre) - radius; }

// Axis-aligned box given by its corners.
inline float sd_box(Vec2 p, float x0, float y0, float x1, float y1) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  float dx = std::fabs(p.x - cx) - (x1 - x0) * 0.5f, dy = std::fabs(p.y - cy) - (y1 - y0) * 0.5f;
  float ox = std::fmax(dx, 0.0f), oy = std::fmax(dy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(dx, dy), 0.0f);
}

// Distance to the segment a-b (unsigned); minus a radius gives a round-ended stroke.
inline float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  float len2 = dot(ab, ab);
  float t = len2 > 0.0f ? std::fmax(0.0f, std::fmin(1.0f, dot(ap, ab) / len2)) : 0.0f;
  return length(ap - ab * t);
}

// Ellipse, approximated by scaling the distance to the unit circle (good near the edge).
inline float sd_ellipse(Vec2 p, Vec2 centre, float rx, float ry) {
  float u = (p.x - centre.x) / rx, v = (p.y - centre.y) / ry;
  float k = std::sqrt(u * u + v * v);
  if (k <= 0.0f) return -std::fmin(rx, ry);
  float gu = u / (rx * k), gv = v / (ry * k);
  return (k - 1.0f) / std::sqrt(gu * gu + gv * gv);
}

// Any simple polygon (either winding).
float sd_polygon(Vec2 p, std::span<const Vec2> points);

}  // namespace artgen
