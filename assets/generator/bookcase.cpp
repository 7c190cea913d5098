// The library side of the terrace: a round-headed niche in the left wall filled with shelves of
// books. It sits behind the launcher's panel, so it is kept dim and quiet.
#include <vector>

#include "architecture.hpp"
#include "masonry.hpp"
#include "noise.hpp"
#include "painting.hpp"
#include "shapes.hpp"

namespace artgen {

namespace {

constexpr float niche_x0 = 70, niche_x1 = 520, niche_spring = 300;
constexpr float niche_cx = (niche_x0 + niche_x1) / 2, niche_r = (niche_x1 - niche_x0) / 2;
constexpr float moulding = 22;
constexpr float case_bottom = 772;
constexpr float shelf_step = 86, first_shelf = 170, board = 9;

float niche_distance(Vec2 p, float grow) {
  float r = niche_r + grow;
  float sides = std::max(niche_x0 - grow - p.x, p.x - (niche_x1 + grow));
  float bottom = p.y - (case_bottom + grow);
  if (p.y >= niche_spring) return std::max(sides, bottom);
  return std::max(sd_circle(p, {niche_cx, niche_spring}, r), sides);
}

const Rgb leathers[] = {hex(0x6a1f22), hex(0x24432f), hex(0x1f2a52), hex(0x7a5a26), hex(0x4a2448),
                        hex(0x5a3a1e), hex(0x1d4548), hex(0x3a2a22), hex(0x7b3a22), hex(0x2f2f3f)};

struct Book {
  float x0, x1, top, bottom;
  Rgb cover;
  bool bands;
  bool flat;  // lying in a stack
};

struct Shelf {
  float y;  // top of the board the books stand on
  std::vector<Book> books;
};

std::vector<Shelf> arrange_shelves() {
  std::vector<Shelf> shelves;
  Rng rng(4242);
  for (float y = first_shelf; y <= case_bottom - 20.0f; y += shelf_step) {
    Shelf s{y, {}};
    float x = niche_x0 + 16.0f;
    while (x < niche_x1 - 20.0f) {
      float roll = rng.uniform();
      if (roll < 0.06f) {  // a gap
        x += rng.range(8, 22);
        continue;
      }
      if (roll < 0.12f) {  // a stack lying flat
        float w = rng.range(34, 56);
        float layer_y = y;
        int layers = 2 + rng.below(4);
        for (int i = 0; i < layers; ++i) {
          float h = rng.range(7, 11);
          float inset = rng.range(0, 6);
          s.books.push_back({x + inset, x + w - rng.range(0, 6), layer_y - h, layer_y, leathers[rng.below(10)], false, true});
          layer_y -= h;
        }
        x += w + rng.range(2, 6);
        continue;
      }
      float w = rng.range(9, 22);
      float h = rng.range(0.60f, 0.90f) * (shelf_step - board);
      s.books.push_back({x, x + w, y - h, y, leathers[rng.below(10)], rng.uniform() < 0.7f, false});
      x += w + rng.range(0.0f, 1.5f);
    }
    shelves.push_back(std::move(s));
  }
  return shelves;
}

Rgb book_colour(const Book& b, float fx, float fy) {
  float x0 = b.x0;
  float h = b.bottom - b.top;
  Rgb col = b.cover * (0.9f + 0.25f * (hash01(int(x0), int(b.top), 97) - 0.5f));
  if (b.flat) {
    float v = (fy - b.top) / std::max(h, 1.0f);
    col = col * (0.75f + 0.35f * std::sin(3.14159f * v));
    return col * stone_grain(fx * 2.0f, fy * 2.0f, 301);
  }
  float u = (fx - x0) / (b.x1 - x0);
  // A rounded spine: lit a little left of centre, with two gilt bands.
  col = col * (0.55f + 0.6f * std::pow(std::sin(3.14159f * clamp01(u * 0.9f + 0.05f)), 0.8f));
  if (b.bands) {
    float v = (fy - b.top) / std::max(h, 1.0f);
    float band = (1.0f - smoothstep(0.8f, 1.6f, std::fabs(v * h - 0.14f * h))) +
                 (1.0f - smoothstep(0.8f, 1.6f, std::fabs(v * h - 0.82f * h)));
    col = mix(col, hex(0x8f7040) * (0.55f + 0.6f * std::sin(3.14159f * u)), clamp01(band) * 0.7f);
  }
  return col * (0.92f + 0.12f * value_noise(fx * 0.5f, fy * 0.08f, 303));
}

// Small candles standing on the shelves, for a little warmth in the library.
struct ShelfCandle {
  float x, shelf;  // centre and the board it stands on
  float height;
};
constexpr ShelfCandle shelf_candles[] = {{478, first_shelf + 3 * shelf_step, 26}, {124, first_shelf + 5 * shelf_step, 20},
                                         {300, first_shelf, 16}};

Rgb shelf_candle_light(Vec2 p) {
  Rgb light{};
  for (const ShelfCandle& k : shelf_candles) {
    Vec2 d = p - Vec2{k.x, k.shelf - k.height - 4.0f};
    // Only along its own shelf: the boards above and below hold the light in.
    float shelf = smoothstep(k.shelf + 2.0f, k.shelf - 4.0f, p.y) * smoothstep(k.shelf - shelf_step, k.shelf - shelf_step + 12.0f, p.y);
    light += hex(0xff9a48) * (1.4f * shelf / (1.0f + dot(d, d) / (45.0f * 45.0f)));
  }
  return light;
}

void paint_shelf_candles(Canvas& c) {
  for (const ShelfCandle& k : shelf_candles) {
    float top = k.shelf - k.height;
    for_box(c, k.x - 90, top - 90, k.x + 90, k.shelf + 70, [&](int x, int y, float fx, float fy) {
      Vec2 p{fx, fy};
      float wax = sd_box(p, k.x - 3.5f, top, k.x + 3.5f, k.shelf);
      float near = std::exp(-(fy - top) / 8.0f);
      c.blend(x, y, mix(hex(0x6a5a48), hex(0xe0c8a0), near), coverage(wax));
      float up = (top - fy) / 10.0f;
      if (up > -0.1f && up < 1.1f) {
        float half = 2.4f * std::sin(3.14159f * clamp01(up * 0.85f + 0.12f)) * (1.0f - 0.3f * up);
        float d = std::max(std::fabs(fx - k.x) - half, std::max(-up, up - 1.0f) * 10.0f);
        c.blend(x, y, mix(hex(0xff9a40), hex(0xfff0c8), clamp01(1.0f - up)), coverage(d));
      }
      float dx = fx - k.x, dy = fy - (top - 4.0f);
      c.add(x, y, hex(0xff9a48) * (0.30f * pool(dx, dy, 5, 7) + 0.08f * pool(dx, dy, 30, 26)));
    });
  }
}

}  // namespace

void paint_bookcase(Canvas& c) {
  // Moulded stone frame of the niche.
  for_box(c, niche_x0 - moulding - 2, niche_spring - niche_r - moulding - 2, niche_x1 + moulding + 2, case_bottom + 2,
          [&](int x, int y, float fx, float fy) {
            Vec2 p{fx, fy};
            float outer = niche_distance(p, moulding);
            float a = coverage(outer);
            if (a <= 0.0f) return;
            float inner = niche_distance(p, 0);
            // Two steps of moulding, lit from the lantern's side.
            float step = clamp01(-outer / moulding);
            Rgb stone = hex(0x6e5a58) * (0.78f + 0.30f * smoothstep(0.2f, 0.45f, step) - 0.2f * smoothstep(0.7f, 1.0f, step));
            stone = stone * stone_grain(fx, fy, 311);
            c.blend(x, y, stone * terrace_light(fx, fy), a * (1.0f - coverage(inner)));
          });
  // The case: dark back, walnut posts and boards, books.
  std::vector<Shelf> shelves = arrange_shelves();
  for_box(c, niche_x0, niche_spring - niche_r, niche_x1, case_bottom, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    float inside = coverage(niche_distance(p, 0));
    if (inside <= 0.0f) return;
    Rgb light = terrace_light(fx, fy) + shelf_candle_light(p);
    // The back of the case, in deep shadow under each board.
    float below_board = 0;
    for (const Shelf& s : shelves)
      if (fy < s.y && fy > s.y - shelf_step) below_board = clamp01(1.0f - (fy - (s.y - shelf_step + board)) / 30.0f);
    Rgb col = hex(0x1a0f0c) * (0.8f - 0.5f * below_board) * stone_grain(fx * 3.0f, fy * 0.4f, 313);
    for (const Shelf& s : shelves) {
      if (fy > s.y || fy < s.y - shelf_step) continue;
      for (const Book& b : s.books) {
        float d = sd_box(p, b.x0, b.top, b.x1, b.bottom);
        float a = coverage(d);
        if (a <= 0.0f) continue;
        // Books deeper under the board above sit in its shadow.
        float shade = 1.0f - 0.35f * clamp01(1.0f - (b.top - (s.y - shelf_step + board)) / 20.0f);
        col = mix(col, book_colour(b, fx, fy) * shade, a);
      }
    }
    // Boards: a lit front edge, then the board's face.
    for (const Shelf& s : shelves) {
      float d = sd_box(p, niche_x0, s.y, niche_x1, s.y + board);
      float a = coverage(d);
      if (a <= 0.0f) continue;
      float t = (fy - s.y) / board;
      Rgb wood = mix(hex(0x5a3520), hex(0x2c170d), smoothstep(0.0f, 1.0f, t)) * stone_grain(fx * 0.3f, fy * 3.0f, 317);
      col = mix(col, wood, a);
    }
    // Posts at both sides of the case.
    float post = std::min(fx - niche_x0, niche_x1 - fx);
    float pa = 1.0f - smoothstep(13.0f, 14.5f, post);
    if (pa > 0.0f) {
      Rgb wood = hex(0x3d2314) * (0.8f + 0.4f * smoothstep(0.0f, 13.0f, post)) * stone_grain(fx * 3.0f, fy * 0.3f, 319);
      col = mix(col, wood, pa);
    }
    c.blend(x, y, col * light, inside);
  });
  paint_shelf_candles(c);
}

}  // namespace artgen
