#pragma once
// A glyph's cells as rectangles that never overlap: each row's runs of cells as one piece, and
// the quarter unit by which a cell reaches into the row below only where that row has no cell.
// Drawn with one alpha, a fading letter then has the same opacity everywhere.
#include <vector>

#include "assets/art.hpp"
#include "platform/gfx/types.hpp"

namespace studio {

inline constexpr float cell_step_x = 16, cell_step_y = 17;
inline constexpr float cell_width = 16.25f, cell_height = 17.25f;

// In glyph units: the top-left cell's corner at (0, 0).
std::vector<gfx::Rect> glyph_pieces(const art::Glyph& glyph);

}  // namespace studio
