/*
 * Inks a curve by sampling it, walking the samples by arc length and pressing an elliptical nib
 * into a coverage mask at close intervals. Pressure follows the position along the whole stroke,
 * so a taper can span several segments. The blur is independent of the pen and returns a new mask.
 */
#include "pen.hpp"

#include <algorithm>
#include <cmath>

#include "raster.hpp"

namespace artgen {

namespace {

Vec2 point_on(const Cubic& k, float t) {
  float u = 1.0f - t;
  return k.a * (u * u * u) + k.b * (3.0f * u * u * t) + k.c * (3.0f * u * t * t) + k.d * (t * t * t);
}

void stamp(Ink& ink, Vec2 at, const Nib& nib, float pressure) {
  // Pressure narrows the broad edge faster than the thin one: at 0.25 the width falls to a
  // quarter, the thickness to half. The 0.6 floor keeps hairlines from breaking up.
  float rx = nib.width * 0.5f * pressure, ry = std::max(nib.thickness * 0.5f * std::sqrt(pressure), 0.6f);
  float cs = std::cos(nib.angle), sn = std::sin(nib.angle);
  float reach = rx + 2.0f;
  int x0 = std::max(0, int(at.x - reach)), x1 = std::min(ink.width - 1, int(at.x + reach) + 1);
  int y0 = std::max(0, int(at.y - reach)), y1 = std::min(ink.height - 1, int(at.y + reach) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = float(x) + 0.5f - at.x, dy = float(y) + 0.5f - at.y;
      // Into the nib's own frame.
      Vec2 local{dx * cs + dy * sn, -dx * sn + dy * cs};
      float d = sd_ellipse(local, {0, 0}, rx, ry);
      float a = clamp01(0.5f - d);
      float& c = ink.cover[std::size_t(y) * ink.width + x];
      // Taking the maximum, not the sum, keeps closely overlapping stamps from hardening the soft
      // edge.
      c = std::max(c, a);
    }
}

}  // namespace

void stroke(Ink& ink, const std::vector<Cubic>& path, const Nib& nib, float taper_in, float taper_out, float lift) {
  // Sample the whole path finely by arc length.
  std::vector<Vec2> pts;
  for (const Cubic& k : path)
    for (int i = 0; i < 400; ++i) pts.push_back(point_on(k, float(i) / 400.0f));
  // The loop stops short of t = 1, so the stroke's end is added here; path must not be empty.
  pts.push_back(point_on(path.back(), 1.0f));
  std::vector<float> along(pts.size(), 0.0f);
  for (std::size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + length(pts[i] - pts[i - 1]);
  float total = std::max(along.back(), 1e-3f);
  float next = 0.0f;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // Skips samples until 0.4 pixels have passed, but still stamps the final point so the stroke
    // reaches its end.
    if (along[i] < next && i + 1 != pts.size()) continue;
    next = along[i] + 0.4f;
    float f = along[i] / total;
    float pressure = 1.0f;
    if (taper_in > 0.0f && f < taper_in) pressure = mixf(lift, 1.0f, smoothstep(0.0f, 1.0f, f / taper_in));
    if (taper_out > 0.0f && f > 1.0f - taper_out)
      pressure = std::min(pressure, mixf(lift, 1.0f, smoothstep(0.0f, 1.0f, (1.0f - f) / taper_out)));
    stamp(ink, pts[i], nib, pressure);
  }
}

std::vector<float> blur(const std::vector<float>& src, int width, int height, int radius) {
  std::vector<float> a = src, b(src.size());
  // A radius of 6 gives r = 3, a window of 7 samples; radius 0 still blurs over 3.
  int r = std::max(1, radius / 2);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) {
      float sum = 0;
      const float* row = &a[std::size_t(y) * width];
      for (int x = -r; x <= r; ++x) sum += row[std::clamp(x, 0, width - 1)];
      for (int x = 0; x < width; ++x) {
        b[std::size_t(y) * width + x] = sum / float(2 * r + 1);
        // Slides the window by one sample in and one out, so the cost per pixel does not grow with
        // radius. Clamped indexes repeat the border values, as in the first sum.
        sum += row[std::min(x + r + 1, width - 1)] - row[std::max(x - r, 0)];
      }
    }
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int y = -r; y <= r; ++y) sum += b[std::size_t(std::clamp(y, 0, height - 1)) * width + x];
      for (int y = 0; y < height; ++y) {
        a[std::size_t(y) * width + x] = sum / float(2 * r + 1);
        sum += b[std::size_t(std::min(y + r + 1, height - 1)) * width + x] - b[std::size_t(std::max(y - r, 0)) * width + x];
      }
    }
  }
  return a;
}

}  // namespace artgen
