// The letters are written with a broad nib along our own pen paths (design units: baseline at
// y 300, x-height 150, ascenders at 68), slanted, then gilded: a gold gradient, an embossed
// edge lit from the upper left, and a soft dark rim so the word reads on the painting.
#include "wordmark.hpp"

#include <algorithm>
#include <cmath>

#include "pen.hpp"

namespace artgen {

namespace {

struct Letterform {
  std::vector<Cubic> path;
  float taper_in = 0.0f, taper_out = 0.0f;
};

Cubic arc(Vec2 a, Vec2 b, Vec2 c, Vec2 d) { return {a, b, c, d}; }

// An exit flick at the foot of a stem.
Cubic flick(float x, float y) { return arc({x, y}, {x, y + 11}, {x + 8, y + 17}, {x + 20, y + 12}); }

std::vector<Letterform> letters() {
  std::vector<Letterform> out;
  // Q: an oval bowl and a long swash that runs under the next letters.
  {
    const float cx = 150, cy = 185, rx = 88, ry = 117, k = 0.5523f;
    out.push_back({{arc({cx + 8, cy - ry}, {cx - k * rx, cy - ry}, {cx - rx, cy - k * ry}, {cx - rx, cy}),
                    arc({cx - rx, cy}, {cx - rx, cy + k * ry}, {cx - k * rx, cy + ry}, {cx, cy + ry}),
                    arc({cx, cy + ry}, {cx + k * rx, cy + ry}, {cx + rx, cy + k * ry}, {cx + rx, cy}),
                    arc({cx + rx, cy}, {cx + rx, cy - k * ry}, {cx + k * rx, cy - ry}, {cx - 6, cy - ry})},
                   0.04f, 0.08f});
    out.push_back({{arc({122, 284}, {156, 296}, {196, 326}, {262, 330}),
                    arc({262, 330}, {340, 338}, {420, 330}, {520, 318})},
                   0.10f, 0.45f});
  }
  // u
  out.push_back({{line({292, 150}, {292, 248}), arc({292, 248}, {292, 288}, {314, 302}, {334, 300}),
                  arc({334, 300}, {356, 298}, {370, 280}, {372, 250})},
                 0.0f, 0.15f});
  out.push_back({{line({372, 150}, {372, 284}), flick(372, 284)}, 0.0f, 0.25f});
  // i (its dot is a sparkle, added later)
  out.push_back({{line({428, 150}, {428, 284}), flick(428, 284)}, 0.0f, 0.25f});
  // l l
  out.push_back({{arc({466, 82}, {472, 72}, {478, 68}, {484, 68}), line({484, 68}, {484, 284}), flick(484, 284)},
                 0.1f, 0.2f});
  out.push_back({{arc({538, 82}, {544, 72}, {550, 68}, {556, 68}), line({556, 68}, {556, 284}), flick(556, 284)},
                 0.1f, 0.2f});
  // m
  out.push_back({{line({612, 152}, {612, 300})}, 0.0f, 0.0f});
  out.push_back({{arc({612, 190}, {626, 160}, {646, 148}, {662, 150}), arc({662, 150}, {680, 152}, {688, 170}, {688, 200}),
                  line({688, 200}, {688, 300})},
                 0.0f, 0.0f});
  out.push_back({{arc({688, 190}, {702, 160}, {722, 148}, {738, 150}), arc({738, 150}, {756, 152}, {764, 170}, {764, 200}),
                  line({764, 200}, {764, 284}), flick(764, 284)},
                 0.0f, 0.2f});
  // e r e
  auto e = [&](float x) {
    out.push_back({{line({x + 4, 230}, {x + 78, 212}), arc({x + 78, 212}, {x + 78, 170}, {x + 58, 150}, {x + 40, 150}),
                    arc({x + 40, 150}, {x + 14, 150}, {x, 185}, {x, 226}),
                    arc({x, 226}, {x, 272}, {x + 22, 302}, {x + 48, 302}), arc({x + 48, 302}, {x + 66, 302}, {x + 80, 292}, {x + 90, 278})},
                   0.0f, 0.3f});
  };
  e(812);
  out.push_back({{line({936, 152}, {936, 300})}, 0.0f, 0.0f});
  out.push_back({{arc({936, 196}, {948, 164}, {966, 150}, {984, 150}), arc({984, 150}, {996, 151}, {1004, 160}, {1002, 172})},
                 0.0f, 0.3f});
  e(1030);
  return out;
}

// Design space to picture: slant forwards, then fit the word into the picture with margins.
struct Placement {
  float slant = 0.17f, scale = 0.86f;
  Vec2 design_centre{600, 200}, picture_centre{550, 214};
  Vec2 operator()(Vec2 p) const {
    Vec2 s{p.x + (300.0f - p.y) * slant, p.y};
    return picture_centre + (s - design_centre) * scale;
  }
};

void draw_sparkle(Layer& layer, Vec2 at, float radius, Rgb colour) {
  for_box(layer, at.x - radius - 2, at.y - radius - 2, at.x + radius + 2, at.y + radius + 2, [&](int x, int y, float fx, float fy) {
    Vec2 p{std::fabs(fx - at.x), std::fabs(fy - at.y)};
    // A four-pointed star: concave between its points.
    float r = radius, w = radius * 0.2f;
    float d = std::min(p.x * (r / w) + p.y, p.y * (r / w) + p.x) - r;
    float star = clamp01(0.5f - d / (r / w) * 1.5f);
    float glow = 0.45f * std::exp(-(p.x * p.x + p.y * p.y) / (radius * radius * 0.12f));
    layer.over(x, y, colour, std::max(star, glow));
  });
}

}  // namespace

Layer paint_wordmark() {
  const int w = wordmark_width, h = wordmark_height;
  Placement place;
  Ink ink(w, h);
  const Nib nib{38.0f * place.scale, 6.5f * place.scale, -0.42f};
  for (const Letterform& l : letters()) {
    std::vector<Cubic> path;
    for (const Cubic& k : l.path) path.push_back({place(k.a), place(k.b), place(k.c), place(k.d)});
    stroke(ink, path, nib, l.taper_in, l.taper_out);
  }
  const std::vector<float>& fill = ink.cover;
  std::vector<float> relief = blur(fill, w, h, 7);
  std::vector<float> rim = blur(fill, w, h, 5);
  std::vector<float> shadow = blur(fill, w, h, 18);

  Layer layer(w, h);
  const float top = place({0, 68}).y, base = place({0, 300}).y;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::size_t i = std::size_t(y) * w + x;
      // A soft shadow below, then a dark rim hugging the letters.
      float below = y >= 7 ? shadow[i - std::size_t(7) * w] : 0.0f;
      layer.over(x, y, hex(0x0b0610), clamp01(below * 1.3f) * 0.55f);
      layer.over(x, y, hex(0x130b1a), clamp01(rim[i] * 3.2f) * 0.92f);
      float a = fill[i];
      if (a <= 0.0f) continue;
      float t = clamp01((float(y) - top) / (base - top));
      Rgb gold = t < 0.45f ? mix(hex(0xfff3d6), hex(0xffdc8a), t / 0.45f)
                           : mix(hex(0xffdc8a), hex(0xc98a42), clamp01((t - 0.45f) / 0.75f));
      // Emboss: the slope of the blurred letters, lit from the upper left.
      auto r = [&](int u, int v) { return relief[std::size_t(std::clamp(v, 0, h - 1)) * w + std::clamp(u, 0, w - 1)]; };
      float gx = r(x + 2, y) - r(x - 2, y), gy = r(x, y + 2) - r(x, y - 2);
      float lit = (gx * 0.6f + gy * 0.8f) * 2.2f;  // facing the light where the letter rises
      Rgb col = lit > 0.0f ? mix(gold, hex(0xfffbef), clamp01(lit)) : mix(gold, hex(0x8a5422), clamp01(-lit * 0.8f));
      layer.over(x, y, col, a);
    }
  draw_sparkle(layer, place({428, 110}), 22.0f, hex(0xfff3d6));
  draw_sparkle(layer, place({528, 316}), 15.0f, hex(0xffdc8a));
  return layer;
}

}  // namespace artgen
