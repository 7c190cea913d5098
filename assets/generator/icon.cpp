/*
 * Draws the application icon at a given pixel size: a rounded tile, then a gilded Q with a
 * sparkle. Everything is blended into one Layer, so the order of calls decides what lies on top.
 * Sizes up to 32 get a Q made of distance functions fitted to the pixel grid; larger ones get pen
 * strokes in an Ink mask, which is blurred to find the rim and the relief.
 */
#include "icon.hpp"

#include <algorithm>
#include <cmath>

#include "pen.hpp"
#include "shapes.hpp"

namespace artgen {

namespace {

struct Tile {
  float margin, corner;
};

Tile tile_for(int size) {
  switch (size) {
    case 16: return {0.0f, 3.5f};
    case 32: return {1.0f, 6.5f};
    case 64: return {3.0f, 12.0f};
    // Gives a margin of 6 and a corner of 24 at 128, and twice both at 256.
    default: return {float(size) / 128.0f * 6.0f, float(size) / 128.0f * 24.0f};  // 128 and up, to scale
  }
}

float rounded_box(Vec2 p, float x0, float y0, float x1, float y1, float r) {
  // Shrinking the box by r and then taking r off the distance leaves the straight sides where they
  // were and turns the corners into arcs of radius r.
  return sd_box(p, x0 + r, y0 + r, x1 - r, y1 - r) - r;
}

// Supersampled coverage of a shape on the icon's grid (4 x 4 samples per pixel).
template <typename F>
float area(int x, int y, F&& distance) {
  // Only the sign of the distance counts, so shapes need not return true distances. Results come
  // in steps of 1/16: four samples inside give 0.25.
  float sum = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) sum += distance(Vec2{float(x) + (float(i) + 0.5f) / 4.0f, float(y) + (float(j) + 0.5f) / 4.0f}) < 0.0f ? 1.0f : 0.0f;
  return sum / 16.0f;
}

void paint_tile(Layer& icon, int size) {
  Tile t = tile_for(size);
  const float s = float(size), x0 = t.margin, x1 = s - t.margin;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      auto body = [&](Vec2 p) { return rounded_box(p, x0, x0, x1, x1, t.corner); };
      float a = area(x, y, body);
      if (a <= 0.0f) continue;
      float v = (float(y) + 0.5f - x0) / (x1 - x0);
      Rgb col = mix(hex(0x3e2c68), hex(0x150e2a), smoothstep(0.0f, 1.0f, v));
      // A dark outline keeps the tile's edge on light backgrounds; a lighter line under it on top.
      float inner = -body(Vec2{float(x) + 0.5f, float(y) + 0.5f});
      // One pixel up to size 32, then in proportion: 2 at 64, 4 at 128.
      float edge = std::max(1.0f, s / 32.0f);
      if (inner < edge) col = hex(0x0c0716);
      else if (inner < edge * 2.0f && v < 0.5f) col = mix(col, hex(0x6a54a0), 0.6f * (1.0f - v * 2.0f));
      icon.over(x, y, col, a);
    }
}

void sparkle(Layer& icon, Vec2 at, float radius, float waist) {
  int x0 = int(at.x - radius - 1), x1 = int(at.x + radius + 1);
  for (int y = x0 - int(at.x) + int(at.y); y <= x1 - int(at.x) + int(at.y); ++y)
    for (int x = x0; x <= x1; ++x) {
      // A sparkle near the border scans past it: at size 32 the one centred on (26.5, 5.5) reaches
      // column 32 and row -1.
      if (x < 0 || y < 0 || x >= icon.width || y >= icon.height) continue;
      float a = area(x, y, [&](Vec2 p) {
        Vec2 q{std::fabs(p.x - at.x), std::fabs(p.y - at.y)};
        // The union of two thin diamonds, one reaching radius along y and waist along x, the other
        // the reverse. A smaller waist makes sharper arms.
        return std::min(q.x * (radius / waist) + q.y, q.y * (radius / waist) + q.x) - radius;
      });
      icon.over(x, y, hex(0xfff3d6), a);
    }
}

// Expects v from 0 at the top to 1 at the bottom; callers clamp it, as mix is given v unchecked.
Rgb gilt(float v) { return v < 0.5f ? mix(hex(0xfff3d6), hex(0xffdc8a), v * 2.0f) : mix(hex(0xffdc8a), hex(0xc98a42), (v - 0.5f) * 2.0f); }

// 16 and 32: a ring of whole-pixel thickness with a straight tail, fitted to the grid.
void paint_fitted_q(Layer& icon, int size) {
  const float s = float(size);
  const float k = s / 16.0f;
  Vec2 c{7.5f * k, 7.5f * k};
  // Centre and radius put the bowl's outer edges on pixel borders: 2 and 13 at size 16, 4 and 26
  // at size 32.
  float outer = 5.5f * k, stroke_w = size == 16 ? 2.0f : 3.0f;
  float inner = outer - stroke_w;
  // The tail leaves the bowl's foot and sweeps out to the right, as the wordmark's does.
  Vec2 tail_a{7.4f * k, 11.8f * k}, tail_b{14.6f * k, 14.5f * k};
  float tail_r = stroke_w * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      auto q = [&](Vec2 p) {
        float ring = std::max(length(p - c) - outer, inner - length(p - c));
        // Thinning towards its end.
        Vec2 ab = tail_b - tail_a;
        float along = clamp01(dot(p - tail_a, ab) / dot(ab, ab));
        float tail = distance_to_segment(p, tail_a, tail_b) - tail_r * (1.0f - 0.45f * along);
        return std::min(ring, tail);
      };
      float a = area(x, y, q);
      if (a <= 0.0f) continue;
      // Snap soft edges so the strokes stay crisp at this size.
      a = a > 0.7f ? 1.0f : (a < 0.25f ? 0.0f : a);
      // The ramp runs 2k past the bowl's foot to take in the tail: from y = 2 to 15 at size 16.
      float v = (float(y) + 0.5f - (c.y - outer)) / (2.0f * outer + 2.0f * k);
      icon.over(x, y, gilt(clamp01(v)), a);
    }
  if (size == 16) {
    // One-pixel sparkle: a cream centre with gold arms.
    icon.over(13, 2, hex(0xfff3d6), 1.0f);
    icon.over(12, 2, hex(0xffdc8a), 0.75f), icon.over(14, 2, hex(0xffdc8a), 0.75f);
    icon.over(13, 1, hex(0xffdc8a), 0.75f), icon.over(13, 3, hex(0xffdc8a), 0.75f);
  } else {
    sparkle(icon, {26.5f, 5.5f}, 4.6f, 1.0f);
  }
}

// 64 and 128: the wordmark's pen Q, gilded with an embossed edge and a dark rim.
void paint_pen_q(Layer& icon, int size) {
  const float k = float(size) / 64.0f;
  Ink ink(size, size);
  const Nib nib{8.5f * k, 1.6f * k, -0.42f};
  Vec2 c{30.5f * k, 30.0f * k};
  const float rx = 15.0f * k, ry = 19.0f * k, m = 0.5523f;
  // Leans the letter to the right about its centre: the bowl's top, 19k above, moves by 2.85k.
  // Shearing the control points shears the whole curve alike.
  auto slant = [&](Vec2 p) { return Vec2{p.x + (c.y - p.y) * 0.15f, p.y}; };
  // Four near-quarter ellipses, run down the left side and up the right. The ends overlap by 2.5k
  // at the top, so the bowl closes without a gap.
  std::vector<Cubic> bowl = {{{c.x + 1.5f * k, c.y - ry}, {c.x - m * rx, c.y - ry}, {c.x - rx, c.y - m * ry}, {c.x - rx, c.y}},
                             {{c.x - rx, c.y}, {c.x - rx, c.y + m * ry}, {c.x - m * rx, c.y + ry}, {c.x, c.y + ry}},
                             {{c.x, c.y + ry}, {c.x + m * rx, c.y + ry}, {c.x + rx, c.y + m * ry}, {c.x + rx, c.y}},
                             {{c.x + rx, c.y}, {c.x + rx, c.y - m * ry}, {c.x + m * rx, c.y - ry}, {c.x - 1.0f * k, c.y - ry}}};
  std::vector<Cubic> tail = {{{c.x - 3.0f * k, c.y + 12.0f * k}, {c.x + 5.0f * k, c.y + 17.0f * k},
                              {c.x + 12.0f * k, c.y + 25.0f * k}, {c.x + 26.0f * k, c.y + 25.0f * k}}};
  for (auto* path : {&bowl, &tail})
    for (Cubic& q : *path) q = {slant(q.a), slant(q.b), slant(q.c), slant(q.d)};
  stroke(ink, bowl, nib, 0.0f, 0.08f);
  stroke(ink, tail, nib, 0.15f, 0.5f);
  std::vector<float> relief = blur(ink.cover, size, size, std::max(2, int(2 * k)));
  std::vector<float> rim = blur(ink.cover, size, size, std::max(2, int(1.5f * k)));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::size_t i = std::size_t(y) * size + x;
      // Painted before the coverage test below, because the blurred rim has to show outside the
      // strokes too. Tripling it makes the rim full strength from a third of coverage upwards.
      icon.over(x, y, hex(0x0c0716), clamp01(rim[i] * 3.0f) * 0.8f);
      float a = ink.cover[i];
      if (a <= 0.0f) continue;
      // Clamped so that pixels on the border can ask for neighbours outside the mask.
      auto r = [&](int u, int v) { return relief[std::size_t(std::clamp(v, 0, size - 1)) * size + std::clamp(u, 0, size - 1)]; };
      // The slope of the blurred mask: positive where ink begins to the right or below, so upper
      // left edges brighten and lower right ones darken.
      float lit = ((r(x + 1, y) - r(x - 1, y)) * 0.6f + (r(x, y + 1) - r(x, y - 1)) * 0.8f) * 2.5f;
      float v = clamp01((float(y) - (c.y - ry)) / (2.0f * ry));
      Rgb col = lit > 0.0f ? mix(gilt(v), hex(0xfffbef), clamp01(lit)) : mix(gilt(v), hex(0x8a5422), clamp01(-lit * 0.7f));
      icon.over(x, y, col, a);
    }
  sparkle(icon, {49.0f * k, 13.0f * k}, 8.0f * k, 1.6f * k);
  // A few far stars on the tile.
  const Vec2 stars[] = {{13, 12}, {52, 33}, {17, 50}, {41, 8}};
  for (Vec2 p : stars) {
    int x = int(p.x * k), y = int(p.y * k);
    int dot = size >= 128 ? size / 64 : 1;  // two pixels at 128, to scale above
    for (int j = 0; j < dot; ++j)
      for (int i = 0; i < dot; ++i) icon.over(x + i, y + j, hex(0xd8cff0), 0.55f);
  }
}

}  // namespace

Layer paint_icon(int size) {
  Layer icon(size, size);
  paint_tile(icon, size);
  // The fitted Q places its sparkle in fixed pixels for 16 and 32 only, whereas the pen Q scales
  // every position from a 64-pixel design.
  if (size <= 32) paint_fitted_q(icon, size);
  else paint_pen_q(icon, size);
  return icon;
}

}  // namespace artgen
