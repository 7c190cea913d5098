#pragma once
// Dressed stone: courses of blocks with mortar joints, per-block tone and a worn surface.
#include <cstdint>

#include "raster.hpp"

namespace artgen {

struct Courses {
  float height;        // of one course
  float block;         // mean block length
  float y_origin = 0;  // where a course starts
  std::uint32_t seed = 1;
};

// Albedo of ashlar at (x, y), before lighting.
Rgb ashlar(float x, float y, const Courses& courses, Rgb stone);

// Worn surface grain of a stone, about 1 around the given tone.
float stone_grain(float x, float y, std::uint32_t seed);

}  // namespace artgen
