// The lights of the terrace: the hanging star lantern, two candles on tall stands and a teal
// crystal orb, each where the launcher's lighting shader makes it glow and flicker. They also
// light the stone around them (terrace_light).
#include "noise.hpp"
#include "painting.hpp"
#include "scene.hpp"

namespace artgen {

namespace {

float falloff(Vec2 p, Vec2 source, float radius) {
  Vec2 d = p - source;
  return 1.0f / (1.0f + dot(d, d) / (radius * radius));
}

struct Candle {
  Vec2 wick;
  float scale;
};
const Candle candles[] = {{scene::wick_far, 0.9f}, {scene::wick_near, 1.0f}};

void paint_lantern(Canvas& c) {
  const Vec2 m = scene::lantern;
  // The chain from the vault.
  for_box(c, m.x - 5, 0, m.x + 5, m.y - 54, [&](int x, int y, float fx, float fy) {
    float link = std::fmod(fy, 9.0f);
    bool face_on = int(std::floor(fy / 9.0f)) % 2 == 0;
    float d = face_on ? std::fabs(length(Vec2{(fx - m.x) / 1.0f, (link - 4.5f) * 0.55f}) - 2.2f) - 0.7f
                      : std::fabs(fx - m.x) - 0.8f;
    float a = coverage(d, 0.9f);
    float lit = falloff({fx, fy}, m, 60.0f);
    c.blend(x, y, mix(hex(0x1d140f), hex(0xc08a4a), lit), a);
  });
  // The star: eight faceted points of amber glass in a bronze frame, long on the axes and short
  // between. Each point is two facets; the one turned to the upper left is the brighter.
  constexpr int points = 8;
  constexpr float pi = 3.14159265f;
  Vec2 outline[2 * points];
  for (int i = 0; i < 2 * points; ++i) {
    float angle = float(i) * pi / float(points) - pi / 2.0f;
    float r = i % 2 == 1 ? 15.0f : (i % 4 == 0 ? 46.0f : 31.0f);
    outline[i] = m + Vec2{std::cos(angle), std::sin(angle)} * r;
  }
  const Vec2 light_from{-0.6f, -0.8f};
  for_box(c, m.x - 50, m.y - 50, m.x + 50, m.y + 50, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    float d = sd_polygon(p, outline);
    float a = coverage(d);
    if (a <= 0.0f) return;
    Vec2 q = p - m;
    float r = length(q);
    float angle = std::atan2(q.y, q.x) + pi / 2.0f;
    float sector = 2.0f * pi / float(points);
    float k = std::floor(angle / sector + 0.5f);
    float off = angle - k * sector;
    float axis = k * sector - pi / 2.0f;
    Vec2 along{std::cos(axis), std::sin(axis)};
    // The outward normal of this half of the point, seen from the front.
    Vec2 side = off < 0.0f ? Vec2{along.y, -along.x} : Vec2{-along.y, along.x};
    float facing = 0.72f + 0.28f * dot(side, light_from);
    int index = (int(k) % points + points) % points;
    float tip = index % 2 == 0 ? 46.0f : 31.0f;
    float t = clamp01(r / tip);
    Rgb glass = mix(hex(0xfff6d0), hex(0xffa040), smoothstep(0.05f, 0.9f, t)) * facing;
    glass = mix(glass, hex(0xc05a18), smoothstep(0.75f, 1.0f, t) * 0.5f);
    // Bronze ribs: the ridge of each point and the outline.
    float ridge = std::fabs(off) * r;
    float frame = std::fmax(1.0f - smoothstep(0.3f, 1.2f, ridge), 1.0f - smoothstep(0.4f, 1.5f, -d));
    glass = mix(glass, hex(0x5a3414) * (0.7f + 0.8f * (1.0f - t)), frame * 0.8f);
    c.blend(x, y, glass, a);
  });
  // Cap and finial.
  for_box(c, m.x - 8, m.y - 58, m.x + 8, m.y + 54, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    float cap = sd_box(p, m.x - 4.5f, m.y - 50, m.x + 4.5f, m.y - 40);
    float ring = std::fabs(sd_circle(p, {m.x, m.y - 53}, 2.8f)) - 0.8f;
    float finial = sd_circle(p, {m.x, m.y + 48}, 2.4f);
    float d = std::min({cap, ring, finial});
    c.blend(x, y, mix(hex(0x3a2412), hex(0xd09a50), 0.5f), coverage(d, 0.9f));
  });
  // Glow in the air around it.
  for_box(c, m.x - 260, m.y - 260, m.x + 260, m.y + 260, [&](int x, int y, float fx, float fy) {
    float dx = fx - m.x, dy = fy - m.y;
    c.add(x, y, hex(0xffc070) * (0.55f * pool(dx, dy, 16, 16)) + hex(0xff9840) * (0.16f * pool(dx, dy, 55, 55)) +
                    hex(0xff8a30) * (0.06f * pool(dx, dy, 160, 160)));
  });
}

void paint_candle(Canvas& c, const Candle& k) {
  const Vec2 w = k.wick;
  const float s = k.scale;
  const float floor_y = w.y + scene::candle_to_floor;
  const float wax_bottom = w.y + 34.0f * s, pan = wax_bottom + 2.0f;
  for_box(c, w.x - 24, w.y - 30, w.x + 24, floor_y + 6, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    Rgb light = terrace_light(fx, fy);
    // Stand: a foot on the floor, a turned shaft with a knop, a drip pan.
    float foot = sd_ellipse(p, {w.x, floor_y - 3.5f}, 17.0f * s, 4.5f * s);
    float base = sd_ellipse(p, {w.x, floor_y - 10.0f}, 7.0f * s, 7.0f * s);
    float shaft = distance_to_segment(p, {w.x, pan}, {w.x, floor_y - 6.0f}) - 3.0f * s;
    float knop = std::min(sd_ellipse(p, {w.x, (pan + floor_y) * 0.5f}, 6.0f * s, 4.0f * s),
                          sd_ellipse(p, {w.x, pan + 14.0f * s}, 4.5f * s, 3.0f * s));
    float drip = std::min(sd_ellipse(p, {w.x, pan}, 13.0f * s, 3.2f * s), sd_box(p, w.x - 7.0f * s, pan - 4.0f, w.x + 7.0f * s, pan));
    float stand = std::min({foot, base, shaft, knop, drip});
    float a = coverage(stand);
    if (a > 0.0f) {
      float across = clamp01((fx - (w.x - 12.0f * s)) / (24.0f * s));
      // Dark iron, its flame-side edge picking up the candle's light.
      Rgb iron = mix(hex(0x7a5a3a), hex(0x1a120e), smoothstep(0.15f, 0.7f, across));
      c.blend(x, y, iron * light, a);
    }
    // Wax, brightest near the flame, with a drip down one side.
    float body = sd_box(p, w.x - 5.5f * s, w.y + 2.0f, w.x + 5.5f * s, wax_bottom);
    float dripping = distance_to_segment(p, {w.x + 4.8f * s, w.y + 4.0f}, {w.x + 5.4f * s, w.y + 15.0f * s}) - 1.5f * s;
    float wax = std::min(body, dripping);
    float wa = coverage(wax);
    if (wa > 0.0f) {
      float near_flame = std::exp(-(fy - w.y) / (14.0f * s));
      float across = clamp01((fx - (w.x - 5.5f * s)) / (11.0f * s));
      Rgb col = mix(hex(0xe8d6b0), hex(0x8a7052), across * 0.8f) * (0.55f + 0.9f * near_flame);
      c.blend(x, y, col * (light * 0.5f + Rgb{0.5f, 0.5f, 0.5f}), wa);
    }
    // The wick.
    c.blend(x, y, hex(0x201008), coverage(distance_to_segment(p, {w.x, w.y + 2.0f}, {w.x + 0.4f, w.y - 3.0f}) - 0.7f));
    // The flame: a teardrop standing on the wick, white at the core, blue at its root.
    float up = (w.y + 1.0f - fy) / (22.0f * s);  // 0 at the wick, 1 at the tip
    if (up > -0.2f && up < 1.1f) {
      float half_width = 4.2f * s * std::pow(std::sin(3.14159f * clamp01(up * 0.85f + 0.12f)), 0.9f) * (1.0f - 0.35f * up);
      float d = std::fabs(fx - w.x) - half_width;
      d = std::max(d, std::max(-up, up - 1.0f) * 22.0f * s);
      float fa = coverage(d, 1.2f);
      if (fa > 0.0f) {
        float core = clamp01(1.0f - std::fabs(fx - w.x) / (half_width + 0.1f)) * (1.0f - smoothstep(0.3f, 0.8f, up));
        Rgb col = mix(hex(0xffa040), hex(0xfff8e0), core);
        col = mix(col, hex(0x5a6ad8), smoothstep(0.12f, 0.0f, up) * 0.6f);
        c.blend(x, y, col, fa);
      }
    }
  });
  // The glow around the flame.
  for_box(c, w.x - 120, w.y - 120, w.x + 120, w.y + 120, [&](int x, int y, float fx, float fy) {
    float dx = fx - w.x, dy = fy - (w.y - 8.0f * s);
    c.add(x, y, hex(0xffb060) * (0.30f * pool(dx, dy, 7, 11)) + hex(0xff9a40) * (0.07f * pool(dx, dy, 40, 40)));
  });
}

void paint_orb(Canvas& c) {
  const Vec2 o = scene::orb;
  const float r = 15.0f;
  const float floor_y = o.y + 42.0f;
  for_box(c, o.x - 24, o.y - r - 2, o.x + 24, floor_y + 6, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    // A bronze stand with three claws around the orb's base.
    float stem = distance_to_segment(p, {o.x, o.y + r - 2.0f}, {o.x, floor_y - 5.0f}) - (2.5f + 0.25f * (fy - o.y - r));
    float foot = sd_ellipse(p, {o.x, floor_y - 3.0f}, 13.0f, 4.0f);
    float claws = std::min(distance_to_segment(p, {o.x - 11, o.y + 6}, {o.x - 4, o.y + r + 5}),
                           distance_to_segment(p, {o.x + 11, o.y + 6}, {o.x + 4, o.y + r + 5})) - 1.6f;
    float d = std::min({stem, foot, claws});
    float a = coverage(d);
    if (a > 0.0f) {
      float across = clamp01((fx - o.x + 13.0f) / 26.0f);
      Rgb brass = mix(hex(0x8a6a3a), hex(0x24180e), across);
      // The orb lights the claws that hold it.
      float under = std::exp(-std::fmax(fy - o.y - r, 0.0f) / 6.0f);
      c.blend(x, y, brass * (terrace_light(fx, fy) * 0.6f) + hex(0x40d0c8) * (0.35f * under), a);
    }
    float sphere = coverage(sd_circle(p, o, r));
    if (sphere > 0.0f && d > 0.0f) {
      float t = length(p - o) / r;
      float swirl = fbm(fx * 0.25f, fy * 0.25f, 3, 501);
      Rgb col = mix(hex(0xc8fff4), hex(0x0f5a62), smoothstep(0.0f, 1.0f, t * 0.9f + 0.2f * swirl));
      float highlight = pool(fx - (o.x - 5.0f), fy - (o.y - 6.0f), 3.0f, 2.4f);
      col = col + Rgb{0.9f, 0.95f, 1.0f} * (0.7f * highlight);
      c.blend(x, y, col, sphere);
    }
  });
  for_box(c, o.x - 150, o.y - 150, o.x + 150, o.y + 150, [&](int x, int y, float fx, float fy) {
    float dx = fx - o.x, dy = fy - o.y;
    c.add(x, y, hex(0x40e0d8) * (0.18f * pool(dx, dy, 24, 24) + 0.06f * pool(dx, dy, 80, 80)));
    // Its light pooled on the floor below.
    c.add(x, y, hex(0x30b0b0) * (0.10f * pool(dx, fy - floor_y, 60, 10)));
  });
}

}  // namespace

Rgb terrace_light(float x, float y) {
  Vec2 p{x, y};
  Rgb light = hex(0x4c4560);  // dusk, from the open side
  light += hex(0xffa860) * (1.35f * falloff(p, scene::lantern, 165.0f));
  for (const Candle& k : candles) light += hex(0xff9a48) * (0.85f * falloff(p, k.wick, 85.0f));
  light += hex(0x3fd6d0) * (0.55f * falloff(p, scene::orb, 55.0f));
  // Sky light through the arch, strongest on the surfaces that face the opening.
  float open = scene::opening_distance(p);
  float sky = 0.45f * std::exp(-std::fmax(open, 0.0f) / 90.0f);
  light += hex(0x6a5a8a) * sky;
  return light;
}

void paint_lights(Canvas& c) {
  paint_lantern(c);
  for (const Candle& k : candles) paint_candle(c, k);
  paint_orb(c);
}

}  // namespace artgen
