// The cliff on the right with its castle and the waterfall that leaves a notch in its rim and
// falls along the curve where the lighting shader animates the curtain.
#include <vector>

#include "noise.hpp"
#include "painting.hpp"
#include "profile.hpp"
#include "scene.hpp"

namespace artgen {

namespace {

struct Point {
  float x, y;
};

float piecewise(const std::vector<Point>& pts, float x) {
  if (x <= pts.front().x) return pts.front().y;
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (x < pts[i].x) {
      float t = (x - pts[i - 1].x) / (pts[i].x - pts[i - 1].x);
      return mixf(pts[i - 1].y, pts[i].y, t);
    }
  return pts.back().y;
}

float cliff_top(float x) {
  static const std::vector<Point> rim = {{1118, 700}, {1128, 632}, {1140, 600}, {1150, 566}, {1163, 546},
                                         {1180, 531}, {1193, 512}, {1198, 507}, {1204, 509}, {1222, 510},
                                         {1228, 503}, {1250, 497}, {1300, 494}, {1400, 488}, {1500, 480},
                                         {1586, 474}};
  float y = piecewise(rim, x);
  // Broken rock along the rim, but a clean lip where the water runs over.
  float rough = smoothstep(1192.0f, 1184.0f, x) + smoothstep(1228.0f, 1236.0f, x);
  y += rough * (7.0f * (fbm1(x * 0.08f, 3, 151) - 0.5f) + 2.5f * (fbm1(x * 0.4f, 2, 153) - 0.5f));
  return y;
}

// One part of the castle: a wall block and the roof over it, shaded as lit from the left.
struct Tower {
  float x0, x1, top;      // wall block, down to the rim
  float roof_peak;        // 0: flat top with battlements
  float eave = 5;         // roof overhang on each side
  bool round = true;      // round towers shade across their width
};

const Tower towers[] = {
    {1244, 1472, 446, 0, 0, false},  // curtain wall
    {1282, 1342, 422, 392, 3, false},  // hall with a gable
    {1250, 1280, 398, 350, 5, true},
    {1318, 1364, 352, 280, 6, false},  // keep
    {1378, 1396, 372, 318, 4, true},
    {1418, 1452, 394, 346, 5, true},
    {1462, 1476, 430, 408, 3, true},
};

struct Window {
  float x0, y0, x1, y1;
};
const Window windows[] = {{1337, 378, 1345, 391}, {1339, 418, 1344, 428}, {1262, 428, 1267, 437},
                          {1385, 398, 1389, 407}, {1432, 418, 1437, 427}, {1298, 430, 1302, 437},
                          {1320, 430, 1324, 437}, {1441, 462, 1445, 469}, {1352, 470, 1356, 477}};

Rgb castle_stone(float x, float y, float across, float depth_from_top) {
  float lit = 1.0f - across;
  Rgb c = mix(hex(0x161128), hex(0x3a3252), lit * lit * 0.9f);
  float grain = fbm(x * 0.15f, y * 0.15f, 3, 161) - 0.5f;
  float top_light = std::exp(-depth_from_top / 3.0f) * 0.25f;
  // A little of the evening haze between us and the castle.
  return mix(c * (1.0f + 0.25f * grain), sky_colour(x, y), 0.12f) + hex(0x8d87b8) * top_light;
}

void paint_castle(Canvas& c) {
  for (const Tower& t : towers) {
    float bottom = 520;
    // Wall block with battlements on flat tops.
    for_box(c, t.x0 - 1, t.top - 10, t.x1 + 1, bottom, [&](int x, int y, float fx, float fy) {
      Vec2 p{fx, fy};
      float d = sd_box(p, t.x0, t.top, t.x1, bottom);
      if (t.roof_peak == 0.0f) {
        // Merlons: 7 of every 12 pixels rise 8 pixels above the wall walk.
        float m = std::fmod(fx - t.x0, 12.0f);
        float merlon = sd_box({m, fy}, 0.0f, t.top - 8.0f, 7.0f, t.top + 1.0f);
        d = std::min(d, std::max(merlon, sd_box(p, t.x0, t.top - 9, t.x1, t.top + 1)));
      }
      float a = coverage(d, 0.9f);
      if (a <= 0.0f) return;
      float across = clamp01((fx - t.x0) / (t.x1 - t.x0));
      if (!t.round) across = 0.35f + 0.3f * across;
      c.blend(x, y, castle_stone(fx, fy, across, fy - t.top + 8.0f), a);
    });
    if (t.roof_peak == 0.0f) continue;
    float mid = (t.x0 + t.x1) * 0.5f;
    Vec2 roof[3] = {{t.x0 - t.eave, t.top + 2}, {t.x1 + t.eave, t.top + 2}, {mid, t.roof_peak}};
    for_box(c, t.x0 - t.eave - 1, t.roof_peak - 1, t.x1 + t.eave + 1, t.top + 3, [&](int x, int y, float fx, float fy) {
      float a = coverage(sd_polygon({fx, fy}, roof), 0.9f);
      if (a <= 0.0f) return;
      bool lit_side = fx < mid;
      float slope = clamp01((fy - t.roof_peak) / (t.top - t.roof_peak));
      Rgb col = lit_side ? mix(hex(0x4d4266), hex(0x3a3050), slope) : mix(hex(0x221a34), hex(0x1a1429), slope);
      c.blend(x, y, col, a);
    });
  }
  // A pennant on the keep.
  for_box(c, 1339, 262, 1360, 283, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    float pole = distance_to_segment(p, {1341, 281}, {1341, 264}) - 0.6f;
    Vec2 flag[3] = {{1341.5f, 264}, {1341.5f, 271}, {1357, 267.5f}};
    float d = std::min(pole, sd_polygon(p, flag));
    c.blend(x, y, d == pole ? hex(0x2a2238) : hex(0x8e2a3e), coverage(d, 0.9f));
  });
  // Lit windows.
  for (const Window& w : windows) {
    Vec2 centre{(w.x0 + w.x1) * 0.5f, (w.y0 + w.y1) * 0.5f};
    for_box(c, centre.x - 16, centre.y - 16, centre.x + 16, centre.y + 16, [&](int x, int y, float fx, float fy) {
      float d = sd_box({fx, fy}, w.x0, w.y0, w.x1, w.y1);
      c.blend(x, y, mix(hex(0xffb45a), hex(0xffe3a0), clamp01(-d / 2.0f)), coverage(d, 0.9f));
      c.add(x, y, hex(0xff9a40) * (0.10f * pool(fx - centre.x, fy - centre.y, 7, 7)));
    });
  }
}

// Rock shaded by the slope of a rough height field, lit from the upper left (moon and glow).
float rock_light(float x, float y) {
  auto h = [&](float u, float v) {
    return fbm(u * 0.016f, v * 0.011f, 4, 171) + 0.25f * fbm(u * 0.07f, v * 0.025f, 2, 173);
  };
  return (h(x - 2.0f, y) - h(x + 2.0f, y)) * 5.0f + (h(x, y - 2.0f) - h(x, y + 2.0f)) * 2.5f;
}

void paint_rock(Canvas& c) {
  Profile rim(1112.0f, float(c.width), cliff_top);
  fill_profile(c, rim, 720.0f, [&](float x, float y, float depth) {
    float light = rock_light(x, y);
    float strata = fbm(x * 0.006f, y * 0.06f, 3, 175);
    // Upright columns of rock, their faces catching the moon at different angles.
    float columns = fbm(x * 0.045f, y * 0.006f, 3, 177);
    Rgb base = mix(hex(0x181222), hex(0x2c2236), strata) * (0.75f + 0.55f * columns);
    base = base * std::max(0.35f, 1.0f + 1.7f * light);
    // The left face catches the afterglow; the rim catches the moon.
    float face = smoothstep(1200.0f, 1135.0f, x) * (1.0f - 0.5f * smoothstep(560.0f, 640.0f, y));
    Rgb warm = hex(0xa86060) * (0.30f * face * clamp01(0.5f + 3.0f * light));
    Rgb rim_light = hex(0xa49ad0) * (0.26f * std::exp(-depth / 3.0f));
    // Scrub clinging along the top, darker than the rock.
    float scrub = smoothstep(0.45f, 0.7f, fbm(x * 0.08f, y * 0.12f, 3, 179)) * smoothstep(22.0f, 6.0f, depth);
    base = mix(base, hex(0x120e1a), 0.7f * scrub);
    float shade = 1.0f - 0.5f * smoothstep(520.0f, 660.0f, y);
    // Mist from the falls brightens the rock around their foot.
    float mist = pool(x - scene::fall_foot.x, y - scene::fall_foot.y + 14.0f, 70.0f, 40.0f);
    return (base + warm) * shade + rim_light + hex(0x8ea4c4) * (0.20f * mist);
  });
}

void paint_waterfall(Canvas& c) {
  // Water over the lip, then the curtain down to the lake.
  for_box(c, 1160, 498, 1240, 632, [&](int x, int y, float fx, float fy) {
    float drop = std::max(fy - scene::fall_top, 0.0f);
    float rel = fx - scene::fall_centre(std::max(fy, scene::fall_top));
    float sides = std::max(-12.5f - rel, rel - 13.5f);
    float top = 505.0f - fy + 1.2f * std::fabs(rel) * 0.1f;
    float bottom = fy - (scene::fall_bottom + 4.0f);
    float a = coverage(std::max({sides, top, bottom}), 1.6f);
    if (a <= 0.0f) return;
    float along = drop * 0.018f - fx * 0.002f;
    float streak = fbm((rel + 40.0f) * 0.30f, along, 4, 181);
    float fine = value_noise((rel + 40.0f) * 1.1f, drop * 0.05f, 183);
    float foam = smoothstep(0.0f, 110.0f, drop);
    Rgb deep = mix(hex(0x4d6688), hex(0x7b96b8), foam);
    Rgb white = hex(0xe6f2ff);
    float s = clamp01(smoothstep(0.38f, 0.78f, streak) * 0.8f + fine * 0.25f + foam * 0.25f);
    Rgb col = mix(deep, white, s);
    // The glassy lip is smooth and bright.
    float lip = pool(0, fy - 508.0f, 1, 4.0f);
    col = mix(col, hex(0xc7dcf2), lip * 0.7f);
    float edge = smoothstep(13.5f, 8.0f, std::fabs(rel - 0.5f));
    c.blend(x, y, col, a * (0.55f + 0.4f * edge));
  });
  // Spray and mist at the foot.
  const Vec2 f = scene::fall_foot;
  for_box(c, f.x - 200, f.y - 130, f.x + 200, f.y + 90, [&](int x, int y, float fx, float fy) {
    float dx = fx - f.x, dy = fy - f.y;
    float puff = fbm(fx * 0.08f, fy * 0.12f, 3, 191);
    float spray = pool(dx, dy, 30, 10) * (0.6f + 0.6f * puff);
    float mist = pool(dx, dy + 22.0f, 70, 34) * (0.5f + 0.5f * puff);
    c.blend(x, y, hex(0xe4efff), clamp01(spray * 0.9f));
    c.add(x, y, hex(0x8aa2c8) * (0.16f * mist));
  });
}

}  // namespace

void paint_cliff(Canvas& c) {
  paint_castle(c);
  paint_rock(c);
  paint_waterfall(c);
}

}  // namespace artgen
