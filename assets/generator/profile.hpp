#pragma once
// Silhouettes whose top edge is a function of x (mountains, tree lines, cliffs), filled with
// anti-aliased coverage from four samples per pixel column.
#include <functional>
#include <vector>

#include "raster.hpp"

namespace artgen {

class Profile {
 public:
  // Samples top(x) over [x0, x1) at four samples per pixel.
  Profile(float x0, float x1, const std::function<float(float)>& top);
  float top(float x) const;  // linear between samples, flat beyond the ends
  // Fraction of the pixel (px, py) (integer corner) below the edge.
  float coverage(int px, int py) const;
  float x0() const { return x0_; }
  float x1() const { return x1_; }

 private:
  float x0_, x1_;
  std::vector<float> samples_;
};

// Paints every pixel of [x0, x1) below the profile down to y_bottom with shade(x, y, depth),
// depth being the distance below the edge.
void fill_profile(Canvas& c, const Profile& p, float y_bottom,
                  const std::function<Rgb(float x, float y, float depth)>& shade);

// A tree line: conifer tips on a base line, from a seed.
std::function<float(float)> tree_line(std::function<float(float)> base, float min_height, float max_height,
                                      float spacing, unsigned seed, float x0, float x1);

}  // namespace artgen
