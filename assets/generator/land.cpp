// Beyond the lake: a far ridge of mountains against the afterglow, nearer wooded hills in haze,
// and the dark fir line of the far bank.
#include "noise.hpp"
#include "painting.hpp"
#include "profile.hpp"
#include "scene.hpp"

namespace artgen {

namespace {

float peak(float x, float centre, float half_width) {
  float u = 1.0f - std::fabs(x - centre) / half_width;
  return u <= 0.0f ? 0.0f : std::pow(u, 1.5f);
}

// Under the lighting shader's cloud drift (x 796..1100 above y 445) the ridge stays low, so
// only cloud slides there; the snowy summit rises beside it, between the drift and the castle.
float far_ridge(float x) {
  float y = 484.0f;
  y -= 14.0f * peak(x, 930.0f, 170.0f);
  y -= 88.0f * peak(x, 1178.0f, 105.0f);
  y -= 30.0f * peak(x, 752.0f, 90.0f);
  y -= 36.0f * peak(x, 1300.0f, 170.0f);
  y -= 28.0f * (fbm1(x * 0.018f, 4, 101) - 0.5f);
  y -= 7.0f * (fbm1(x * 0.11f, 3, 103) - 0.5f);
  return y;
}

float mid_ridge(float x) {
  float y = 520.0f;
  y -= 46.0f * peak(x, 700.0f, 160.0f);
  y -= 40.0f * peak(x, 842.0f, 120.0f);
  y -= 26.0f * peak(x, 1040.0f, 150.0f);
  y -= 18.0f * (fbm1(x * 0.025f, 4, 105) - 0.5f);
  return y;
}

float hills(float x) {
  float y = 566.0f;
  y -= 34.0f * peak(x, 780.0f, 150.0f);
  y -= 22.0f * peak(x, 960.0f, 140.0f);
  y -= 30.0f * peak(x, 1110.0f, 120.0f);
  y -= 14.0f * (fbm1(x * 0.02f, 4, 107) - 0.5f);
  // Tree tops on the crest.
  y -= 5.0f * fbm1(x * 0.35f, 2, 109);
  return y;
}

// Shaded as if lit from the afterglow on the left: a rough height field's slope across x.
float facet_light(float x, float y, float fx, float fy, std::uint32_t seed) {
  auto h = [&](float u, float v) { return fbm(u * fx, v * fy, 3, seed); };
  return (h(x - 2.0f, y) - h(x + 2.0f, y)) * 6.0f + (h(x, y - 2.0f) - h(x, y + 2.0f)) * 2.0f;
}

void paint_far_ridge(Canvas& c) {
  Profile ridge(560.0f, float(c.width), far_ridge);
  fill_profile(c, ridge, 610.0f, [&](float x, float y, float depth) {
    float glow = std::exp(-std::pow((x - 930.0f) / 380.0f, 2.0f));
    Rgb body = mix(hex(0x2e2650), hex(0x4a3468), 0.5f * glow);
    float light = facet_light(x, y, 0.011f, 0.017f, 113);
    body = body * (1.0f + 1.1f * light);
    // Old snow in the gullies near the summits, tinged by the last light.
    float high = smoothstep(455.0f, 395.0f, ridge.top(x));
    float gullies = smoothstep(0.50f, 0.64f, fbm(x * 0.035f, y * 0.010f, 3, 115) + 0.6f * light);
    float snow = high * gullies * smoothstep(48.0f, 6.0f, depth);
    body = mix(body, mix(hex(0x7e6c9a), hex(0xc08ea0), glow) * (0.85f + 0.8f * light), snow * 0.6f);
    // Haze thickens towards the valley floor.
    Rgb haze = mix(sky_colour(x, 470.0f), hex(0x7a4a6a), 0.35f);
    body = mix(body, haze, 0.55f * smoothstep(430.0f, 540.0f, y));
    Rgb rim = hex(0xffb08a) * (0.28f * glow * std::exp(-depth / 2.0f));
    return body + rim;
  });
}

// A bank of cloud drifting across the mountains' flanks (the lighting shader slides this band
// slowly to and fro), lit from below by the afterglow.
void paint_cloud_bank(Canvas& c) {
  for_box(c, 700, 360, 1200, 470, [&](int x, int y, float fx, float fy) {
    float band = smoothstep(380.0f, 412.0f, fy) * (1.0f - smoothstep(436.0f, 462.0f, fy));
    float reach = smoothstep(720.0f, 800.0f, fx) * (1.0f - smoothstep(1100.0f, 1190.0f, fx));
    float shape = fbm(fx * 0.0065f, fy * 0.045f, 5, 141);
    // Soft-edged: the drift must show moving cloud, never a line sliding to and fro.
    float d = smoothstep(0.40f, 0.76f, shape) * band * reach;
    if (d <= 0.001f) return;
    float below = smoothstep(0.40f, 0.76f, fbm(fx * 0.0065f, (fy + 6.0f) * 0.045f, 5, 141));
    float lit = clamp01(1.0f - below * 1.2f) * 0.7f + 0.3f * smoothstep(400.0f, 450.0f, fy);
    float glow = std::exp(-std::pow((fx - 930.0f) / 380.0f, 2.0f));
    Rgb col = mix(hex(0x4a3460), mix(hex(0x9a6a8a), hex(0xf0a088), glow), lit);
    c.blend(x, y, col, d * 0.7f);
  });
}

void paint_mid_ridge(Canvas& c) {
  Profile ridge(560.0f, 1300.0f, mid_ridge);
  fill_profile(c, ridge, 620.0f, [&](float x, float y, float depth) {
    float glow = std::exp(-std::pow((x - 930.0f) / 380.0f, 2.0f));
    Rgb body = mix(hex(0x2a2048), hex(0x3a2856), 0.4f * glow);
    body = body * (1.0f + 0.9f * facet_light(x, y, 0.018f, 0.03f, 117));
    Rgb haze = mix(sky_colour(x, 500.0f), hex(0x6a4070), 0.4f);
    body = mix(body, haze, 0.25f + 0.4f * smoothstep(500.0f, 570.0f, y));
    return body + hex(0xf0a08a) * (0.16f * glow * std::exp(-depth / 2.0f));
  });
}

void paint_hills(Canvas& c) {
  auto crest = tree_line(hills, 3.0f, 9.0f, 4.0f, 119, 560.0f, float(c.width));
  Profile ridge(560.0f, float(c.width), crest);
  fill_profile(c, ridge, 640.0f, [&](float x, float y, float depth) {
    Rgb body = hex(0x1d1632);
    float woods = fbm(x * 0.05f, y * 0.07f, 4, 127) - 0.5f;
    float light = facet_light(x, y, 0.02f, 0.03f, 129);
    body = body * (1.0f + 0.45f * woods + 0.6f * light);
    // Mist lying on the water at the hills' feet.
    Rgb mist_colour = mix(sky_colour(x, 540.0f), hex(0x6a4a72), 0.5f);
    float mist = smoothstep(570.0f, 606.0f, y) * (0.35f + 0.25f * fbm(x * 0.01f, y * 0.05f, 3, 133));
    Rgb rim = hex(0xd88a86) * (0.10f * std::exp(-depth / 2.0f));
    return mix(body, mist_colour, mist) + rim;
  });
}

void paint_far_bank(Canvas& c) {
  // A low strip of bank under the trees, so gaps between them still show land at the water.
  auto base = [](float x) { return scene::far_bank(x) - 3.5f - 2.0f * fbm1(x * 0.05f, 2, 139); };
  Profile trees(560.0f, 1200.0f, tree_line(base, 9.0f, 26.0f, 7.0f, 131, 560.0f, 1200.0f));
  fill_profile(c, trees, 640.0f, [&](float x, float y, float depth) {
    float glow = std::exp(-std::pow((x - 930.0f) / 380.0f, 2.0f));
    Rgb body = mix(hex(0x140d22), hex(0x1f1530), fbm(x * 0.2f, y * 0.2f, 2, 137));
    return body + hex(0xff9e7a) * (0.08f * glow * std::exp(-depth / 1.5f));
  });
}

}  // namespace

void paint_mountains(Canvas& c) {
  paint_far_ridge(c);
  paint_cloud_bank(c);
  paint_mid_ridge(c);
  paint_hills(c);
  paint_far_bank(c);
}

}  // namespace artgen
