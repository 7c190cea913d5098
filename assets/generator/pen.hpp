#pragma once
// A broad calligraphic pen: strokes along cubic curves, inked by stamping a flat elliptical nib
// at a fixed angle, so the letters get thick and thin parts the way a quill makes them.
#include <vector>

#include "shapes.hpp"

namespace artgen {

// One cubic Bezier segment.
struct Cubic {
  Vec2 a, b, c, d;
};

struct Nib {
  float width;      // across the broad edge
  float thickness;  // across the thin edge
  float angle;      // of the broad edge, radians, y down
};

// A coverage mask (0..1) the pen draws into.
struct Ink {
  int width, height;
  std::vector<float> cover;
  Ink(int w, int h) : width(w), height(h), cover(std::size_t(w) * h, 0.0f) {}
  float at(int x, int y) const { return cover[std::size_t(y) * width + x]; }
};

// Draws the segments as one stroke. `taper_in`/`taper_out` are the fractions of the stroke over
// which the pen lifts at its start and end (pressure falls to `lift`).
void stroke(Ink& ink, const std::vector<Cubic>& path, const Nib& nib, float taper_in = 0.0f,
            float taper_out = 0.0f, float lift = 0.35f);

// A straight segment as a cubic.
inline Cubic line(Vec2 a, Vec2 b) { return {a, a + (b - a) * (1.0f / 3.0f), a + (b - a) * (2.0f / 3.0f), b}; }

// Separable blur (three box passes, close to a Gaussian of the given radius).
std::vector<float> blur(const std::vector<float>& src, int width, int height, int radius);

}  // namespace artgen
