// The dusk sky seen through the arch: a gradient that glows behind the mountains and cools
// towards the moon, a scatter of stars, the crescent moon and banks of lit cloud.
#include <array>

#include "noise.hpp"
#include "painting.hpp"
#include "scene.hpp"

namespace artgen {

namespace {

struct Stop {
  float y;
  Rgb colour;
};

// Warm sky above the afterglow and cool sky under the moon.
constexpr std::array<Stop, 8> warm_sky = {{{0, hex(0x0b0a26)},
                                           {130, hex(0x16123c)},
                                           {250, hex(0x2b1b4f)},
                                           {350, hex(0x502660)},
                                           {430, hex(0x853a62)},
                                           {500, hex(0xbf5c5c)},
                                           {560, hex(0xe6925e)},
                                           {620, hex(0xf6bd78)}}};
constexpr std::array<Stop, 8> cool_sky = {{{0, hex(0x090a24)},
                                           {130, hex(0x121338)},
                                           {250, hex(0x1d1a4a)},
                                           {350, hex(0x2f2458)},
                                           {430, hex(0x4a3064)},
                                           {500, hex(0x6c3f6c)},
                                           {560, hex(0x91566e)},
                                           {620, hex(0xac6c72)}}};

template <std::size_t N>
Rgb gradient(const std::array<Stop, N>& stops, float y) {
  if (y <= stops[0].y) return stops[0].colour;
  for (std::size_t i = 1; i < N; ++i)
    if (y < stops[i].y) {
      float t = (y - stops[i - 1].y) / (stops[i].y - stops[i - 1].y);
      return mix(stops[i - 1].colour, stops[i].colour, smoothstep(0.0f, 1.0f, t));
    }
  return stops[N - 1].colour;
}

// How much of the afterglow reaches x (it sits low behind the mountains, left of centre).
float afterglow(float x, float y) {
  float across = std::exp(-std::pow((x - 930.0f) / 430.0f, 2.0f));
  float height = smoothstep(120.0f, 560.0f, y);
  return clamp01(across * (0.35f + 0.65f * height) + 0.15f);
}

void paint_gradient(Canvas& c) {
  // Only the part seen through the arch; the wall covers the rest.
  for_box(c, 600, 0, float(c.width), 720, [&](int x, int y, float fx, float fy) {
    Rgb s = sky_colour(fx, fy);
    // Faint mottling, as of thin haze, so the gradient is not machine-flat.
    float haze = fbm(fx * 0.006f, fy * 0.011f, 4, 11) - 0.5f;
    c.at(x, y) = s * (1.0f + 0.07f * haze);
  });
}

void star(Canvas& c, Vec2 at, float brightness, float sigma, Rgb tint) {
  float reach = sigma * 3.5f;
  for_box(c, at.x - reach, at.y - reach, at.x + reach, at.y + reach, [&](int x, int y, float fx, float fy) {
    float dx = fx - at.x, dy = fy - at.y;
    float k = std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
    c.add(x, y, tint * (brightness * k));
  });
}

void paint_stars(Canvas& c) {
  Rng rng(2024);
  for (int i = 0; i < 420; ++i) {
    Vec2 at{rng.range(560, 1586), rng.range(0, 480)};
    float keep = std::pow(1.0f - at.y / 500.0f, 1.6f);
    float power = rng.uniform();
    float warmth = rng.uniform();
    if (rng.uniform() > keep) continue;
    if (length(at - scene::moon) < 80.0f) continue;
    float brightness = 0.10f + 0.75f * power * power * power;
    Rgb tint = mix(hex(0xcfe0ff), hex(0xfff0d8), warmth);
    star(c, at, brightness * keep, 0.55f + 0.45f * power, tint);
  }
  // The five points the screen makes twinkle: small, clear stars of their own.
  for (Vec2 t : scene::twinkles) {
    star(c, t, 0.85f, 0.95f, hex(0xfff6e4));
    star(c, t, 0.12f, 3.2f, hex(0xffe7c0));
  }
}

void paint_moon(Canvas& c) {
  const Vec2 m = scene::moon;
  const float r = 27.0f;
  const Vec2 shadow = m + Vec2{10.5f, -7.5f};
  // Halo first, so the disc sits in its own light.
  for_box(c, m.x - 640, m.y - 560, m.x + 640, m.y + 560, [&](int x, int y, float fx, float fy) {
    float dx = fx - m.x, dy = fy - m.y;
    c.add(x, y, hex(0xffd9a8) * (0.13f * pool(dx, dy, 45, 45) + 0.07f * pool(dx, dy, 120, 120)) +
                    hex(0xb8a8e0) * (0.035f * pool(dx, dy, 300, 260)));
  });
  for_box(c, m.x - r - 3, m.y - r - 3, m.x + r + 3, m.y + r + 3, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    float disc = coverage(sd_circle(p, m, r), 1.2f);
    if (disc <= 0.0f) return;
    float lit = disc * (1.0f - coverage(sd_circle(p, shadow, r * 0.93f), 2.2f));
    float mottle = fbm(fx * 0.09f, fy * 0.09f, 3, 31);
    Rgb face = mix(hex(0xf4dcb0), hex(0xfff6df), mottle);
    // The dark side shows faintly against the sky (earthshine).
    c.blend(x, y, mix(c.at(x, y), hex(0x2e2a52), 0.5f), disc * 0.6f);
    c.blend(x, y, face, lit);
  });
}

float cloud_density(float x, float y) {
  // The high bank: long streaks, thickest in front of the mountains.
  float bank = smoothstep(318, 362, y) * (1.0f - smoothstep(415, 448, y));
  float reach = smoothstep(640, 820, x) * (1.0f - 0.55f * smoothstep(1150, 1450, x));
  float streak = fbm(x * 0.0042f, y * 0.030f, 5, 71);
  float high = smoothstep(0.42f, 0.76f, streak) * bank * reach;
  // Thin wisps higher up, right of the moon and left of it.
  float wisp_band = smoothstep(196, 222, y) * (1.0f - smoothstep(242, 272, y));
  float wisp = smoothstep(0.56f, 0.78f, fbm(x * 0.0035f, y * 0.045f, 4, 73)) * wisp_band * 0.7f;
  // A low layer lying on the horizon glow.
  float low_band = smoothstep(455, 478, y) * (1.0f - smoothstep(492, 520, y));
  float low = smoothstep(0.50f, 0.74f, fbm(x * 0.006f, y * 0.05f, 4, 79)) * low_band * 0.8f;
  return clamp01(high + wisp + low);
}

// Thin wisps high on the right, silvered where they pass near the moon.
void paint_moonlit_wisps(Canvas& c) {
  for_box(c, 1150, 50, float(c.width), 175, [&](int x, int y, float fx, float fy) {
    float band = smoothstep(60.0f, 95.0f, fy) * (1.0f - smoothstep(130.0f, 172.0f, fy)) * smoothstep(1160.0f, 1260.0f, fx);
    float d = smoothstep(0.55f, 0.80f, fbm(fx * 0.0045f, fy * 0.040f, 5, 81)) * band;
    if (d <= 0.001f) return;
    float near_moon = pool(fx - scene::moon.x, fy - scene::moon.y, 160.0f, 110.0f);
    Rgb col = mix(hex(0x3a3466), hex(0xc8bce8), 0.25f + 0.6f * near_moon);
    c.blend(x, y, col, d * 0.55f);
  });
}

void paint_clouds(Canvas& c) {
  for_box(c, 640, 180, float(c.width), 530, [&](int x, int y, float fx, float fy) {
    float d = cloud_density(fx, fy);
    if (d <= 0.001f) return;
    // Lit from below by the sun under the horizon: edges with clear sky beneath glow.
    // A soft rim: the high bank drifts in the lighting shader, where a crisp one would flicker.
    float below = 0.5f * (cloud_density(fx, fy + 5.0f) + cloud_density(fx, fy + 10.0f));
    float lit = clamp01(1.0f - below * 1.2f);
    float glow = afterglow(fx, fy);
    Rgb shade = mix(hex(0x3a2550), hex(0x4b2c55), glow);
    Rgb rim = mix(hex(0xa27a9e), hex(0xffa47c), glow);
    Rgb colour = mix(shade, rim, lit * (0.45f + 0.55f * smoothstep(300, 470, fy)));
    c.blend(x, y, colour, d * 0.9f);
  });
}

}  // namespace

Rgb sky_colour(float x, float y) {
  Rgb s = mix(gradient(cool_sky, y), gradient(warm_sky, y), afterglow(x, y));
  return s;
}

void paint_sky(Canvas& c) {
  paint_gradient(c);
  paint_stars(c);
  paint_moonlit_wisps(c);
  paint_moon(c);
  paint_clouds(c);
}

}  // namespace artgen
