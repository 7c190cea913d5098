#include "studio/glyph_pieces.hpp"

namespace studio {
namespace {

struct Span {
  float from, to;
};

// Runs of set cells in one row, as x spans of their overlapping cells.
std::vector<Span> runs(std::uint32_t row) {
  std::vector<Span> spans;
  for (int c = 0; c < 5;) {
    if (!(row >> (4 - c) & 1u)) {
      ++c;
      continue;
    }
    const int first = c;
    while (c < 5 && row >> (4 - c) & 1u) ++c;
    spans.push_back({cell_step_x * first, cell_step_x * (c - 1) + cell_width});
  }
  return spans;
}

}  // namespace

std::vector<gfx::Rect> glyph_pieces(const art::Glyph& glyph) {
  std::vector<gfx::Rect> pieces;
  constexpr float overhang = cell_height - cell_step_y;
  for (int r = 0; r < 8; ++r) {
    const float top = cell_step_y * r;
    const std::vector<Span> below = r + 1 < 8 ? runs(glyph[r + 1]) : std::vector<Span>{};
    for (const Span run : runs(glyph[r])) {
      pieces.push_back({run.from, top, run.to - run.from, cell_step_y});
      // The overhang, less the spans that the next row's cells cover already.
      float x = run.from;
      for (const Span next : below) {
        if (next.to <= x || next.from >= run.to) continue;
        if (next.from > x) pieces.push_back({x, top + cell_step_y, next.from - x, overhang});
        x = next.to;
      }
      if (x < run.to) pieces.push_back({x, top + cell_step_y, run.to - x, overhang});
    }
  }
  return pieces;
}

}  // namespace studio
