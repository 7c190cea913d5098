/*
 * Keeps a top edge as heights sampled every quarter pixel, then interpolates them for coverage and
 * for depth below the edge. The function made by tree_line can be passed to the Profile
 * constructor, which evaluates it once per sample, so painting reads samples instead of walking
 * the tree list.
 */
#include "profile.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "noise.hpp"

namespace artgen {

Profile::Profile(float x0, float x1, const std::function<float(float)>& top) : x0_(x0), x1_(x1) {
  // The extra sample closes the range: a width of 10 gives 41 samples, the last at x1.
  auto n = std::size_t(std::ceil((x1 - x0) * 4.0f)) + 1;
  samples_.resize(n);
  for (std::size_t i = 0; i < n; ++i) samples_[i] = top(x0 + float(i) * 0.25f);
}

float Profile::top(float x) const {
  float f = (x - x0_) * 4.0f;
  if (f <= 0.0f) return samples_.front();
  auto i = std::size_t(f);
  if (i + 1 >= samples_.size()) return samples_.back();
  float t = f - float(i);
  return samples_[i] + (samples_[i + 1] - samples_[i]) * t;
}

float Profile::coverage(int px, int py) const {
  float sum = 0;
  for (int k = 0; k < 4; ++k) {
    float t = top(float(px) + (float(k) + 0.5f) * 0.25f);
    // With y down, an edge at 10.25 leaves 0.75 of pixel row 10 covered.
    sum += clamp01(float(py) + 1.0f - t);
  }
  return sum * 0.25f;
}

void fill_profile(Canvas& c, const Profile& p, float y_bottom,
                  const std::function<Rgb(float x, float y, float depth)>& shade) {
  float lowest_top = 1e9f;
  for (float x = p.x0(); x < p.x1(); x += 0.25f) lowest_top = std::min(lowest_top, p.top(x));
  for_box(c, p.x0(), lowest_top - 1.0f, p.x1(), y_bottom, [&](int x, int y, float fx, float fy) {
    float a = p.coverage(x, y);
    if (a <= 0.0f) return;
    // Depth can be slightly negative in an edge pixel whose centre lies above the edge.
    c.blend(x, y, shade(fx, fy, fy - p.top(fx)), a);
  });
}

std::function<float(float)> tree_line(std::function<float(float)> base, float min_height, float max_height,
                                      float spacing, unsigned seed, float x0, float x1) {
  struct Tree {
    float x, height, half_width;
  };
  auto trees = std::make_shared<std::vector<Tree>>();
  Rng rng(seed);
  // Runs 20 pixels past both ends so trees rooted outside can still reach in; spacing must be
  // positive for the loop to end.
  for (float x = x0 - 20.0f; x < x1 + 20.0f; x += spacing * rng.range(0.55f, 1.35f)) {
    float h = rng.range(min_height, max_height);
    if (rng.uniform() < 0.18f) h *= 0.55f;  // gaps and saplings
    trees->push_back({x, h, h * rng.range(0.22f, 0.34f) + 1.5f});
  }
  return [trees, base](float x) {
    float b = base(x);
    float top = b;
    for (const Tree& t : *trees) {
      float u = std::fabs(x - t.x) / t.half_width;
      if (u >= 1.0f) continue;
      // Slightly concave flanks read as firs rather than triangles.
      float h = t.height * std::pow(1.0f - u, 1.25f);
      // Overlapping trees keep the higher edge; their heights do not add.
      top = std::min(top, b - h);
    }
    return top;
  };
}

}  // namespace artgen
