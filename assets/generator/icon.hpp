#pragma once
// The application icon: a gilt Q with a sparkle on a night-violet tile. Each size is drawn for
// its own pixel grid (16 and 32 with pixel-fitted strokes, 64 and up with the pen).
#include "raster.hpp"

namespace artgen {

Layer paint_icon(int size);

}  // namespace artgen
