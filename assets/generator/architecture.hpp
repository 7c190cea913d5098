#pragma once
// The pieces of the terrace, painted in this order by paint_architecture.
#include "raster.hpp"

namespace artgen {

void paint_walls(Canvas& c);     // the masonry wall around the opening, with the arch and pier
void paint_bookcase(Canvas& c);  // the arched niche of books on the left
void paint_parapet(Canvas& c);   // the low wall across the opening
void paint_floor(Canvas& c);     // flagstones in perspective

}  // namespace artgen
