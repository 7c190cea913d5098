#pragma once
// The studio splash: five block glyphs drop into place, a golden swoosh with a sparkle sweeps
// under them, and the picture fades out by 2.1 s. Stateless: every frame follows from t.
#include <array>

#include "assets/art.hpp"

namespace studio {

// Five glyphs of eight rows of five cells, top row first; bit 4 is the leftmost cell.
using Wordmark = std::array<art::Glyph, 5>;

// Draws the whole splash frame t seconds after it began, with the embedded wordmark.
void draw(double t);
void draw(double t, const Wordmark& wordmark);

// Animation values, exposed for tests: glyph g's alpha and row offset, the swoosh's grown share.
float glyph_alpha(float t, int g);
float glyph_drop(float t, int g);
float swoosh_growth(float t);

}  // namespace studio
