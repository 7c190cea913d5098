// The lake between the far bank and the near shore: a rippled reflection of everything above the
// water, darker towards the viewer, with the falls' foam spreading from their foot; then the dark
// near shore, which rises towards the cliff on the right.
#include "noise.hpp"
#include "painting.hpp"
#include "profile.hpp"
#include "scene.hpp"

namespace artgen {

namespace {

// Where the water meets land on the far side: the far bank, or the cliff's foot.
float waterline(float x) { return scene::far_bank(x) - 1.0f; }

void paint_water(Canvas& c) {
  const Canvas above = c;  // reflections read the scene as painted so far
  for_box(c, 560, 590, 1300, 720, [&](int x, int y, float fx, float fy) {
    float w = waterline(fx);
    if (fy < w) return;
    float depth = fy - w;
    // Ripples: horizontal bands that shift the reflection sideways.
    float ripple = fbm(fx * 0.010f, fy * 0.30f, 4, 211) - 0.5f;
    float fine = value_noise(fx * 0.05f, fy * 0.9f, 213) - 0.5f;
    float shift = (ripple * 9.0f + fine * 3.0f) * (0.4f + depth * 0.03f);
    // Reflections are mirrored about the waterline and stretched down a little.
    float src = w - depth * 1.35f - 2.0f;
    Rgb r{};
    for (int k = 0; k < 4; ++k) r += above.sample(fx + shift, src - float(k) * (1.0f + depth * 0.05f)) * 0.25f;
    float nearness = smoothstep(0.0f, 100.0f, depth);
    Rgb water = mix(r * 0.95f, r * 0.62f + hex(0x0c0a1c) * 0.4f, nearness);
    water = water * hex(0xd8dcff);
    // Light streaks where the ripples face the sky.
    float glint = smoothstep(0.18f, 0.34f, ripple + fine * 0.4f);
    water += sky_colour(fx, 560.0f) * (0.10f * glint * (1.0f - nearness * 0.6f));
    c.at(x, y) = water;
  });
  // Foam rings spreading on the water from the falls.
  const Vec2 f = scene::fall_foot;
  for_box(c, f.x - 170, f.y - 4, f.x + 170, f.y + 40, [&](int x, int y, float fx, float fy) {
    if (fy < waterline(fx)) return;
    float dx = fx - f.x, dy = (fy - f.y - 4.0f) * 2.4f;
    float foam = pool(dx, dy, 55, 55) * smoothstep(0.40f, 0.70f, fbm(fx * 0.06f, fy * 0.30f, 4, 217));
    c.blend(x, y, hex(0xcfdcf2), foam * 0.5f);
  });
}

float near_shore_top(float x) {
  float y = scene::shore(x) + 0.5f;
  // Rocks and reeds break the line, more on the right where the shore rises.
  float broken = smoothstep(1080.0f, 1240.0f, x);
  y -= (2.0f + 8.0f * broken) * fbm1(x * 0.06f, 3, 221);
  y -= 3.0f * fbm1(x * 0.5f, 2, 223) * (0.3f + broken);
  return y;
}

// Firs on the near shore where it climbs to the cliff's foot.
float near_trees(float x) {
  static const auto trees = tree_line([](float u) { return near_shore_top(u) + 4.0f; }, 14.0f, 44.0f, 16.0f, 229,
                                      1236.0f, 1586.0f);
  float t = trees(x);
  return x < 1236.0f ? near_shore_top(x) : std::min(t, near_shore_top(x));
}

void paint_near_shore(Canvas& c) {
  Profile edge(560.0f, float(c.width), near_trees);
  fill_profile(c, edge, 760.0f, [&](float x, float y, float depth) {
    float rock = fbm(x * 0.03f, y * 0.06f, 4, 227);
    Rgb body = mix(hex(0x0d0914), hex(0x211729), rock);
    // Boulders at the water's edge, their tops touched by the sky.
    float boulders = smoothstep(0.55f, 0.75f, fbm(x * 0.05f, y * 0.09f, 3, 231)) * smoothstep(14.0f, 2.0f, depth);
    body = body + hex(0x4a3e62) * (0.18f * boulders);
    // A wet, faintly lit edge along the water.
    Rgb lit = hex(0x6d5f8c) * (0.22f * std::exp(-depth / 1.2f));
    return body + lit;
  });
}

}  // namespace

void paint_lake(Canvas& c) {
  paint_water(c);
  paint_near_shore(c);
}

}  // namespace artgen
