#pragma once
// The terrace painting, layer by layer from the sky forwards.
#include "raster.hpp"

namespace artgen {

Canvas paint_terrace();

// The layers, in painting order (each paints over what is there).
void paint_sky(Canvas& c);           // gradient, stars, moon, clouds
void paint_mountains(Canvas& c);     // far ridge, hills, the far bank's trees
void paint_cliff(Canvas& c);         // the cliff, its castle and the waterfall
void paint_lake(Canvas& c);          // reflections, ripples, the near shore
void paint_architecture(Canvas& c);  // walls, arch, pier, bookshelves, parapet, floor
void paint_lights(Canvas& c);        // lantern, candles, the teal orb and their glow
void finish(Canvas& c);              // calm left side, vignette, canvas grain

// The sky's colour at a point, before clouds and stars (used for haze and reflections).
Rgb sky_colour(float x, float y);
// Light falling on the terrace's own surfaces (multiplies their colour).
Rgb terrace_light(float x, float y);

}  // namespace artgen
