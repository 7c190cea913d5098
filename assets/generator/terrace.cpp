// The terrace itself: the wall with its great arch and left pier, the parapet across the
// opening and the flagstone floor. Everything here is lit by terrace_light.
#include "architecture.hpp"
#include "masonry.hpp"
#include "noise.hpp"
#include "painting.hpp"
#include "scene.hpp"

namespace artgen {

namespace {

using scene::arch_a;
using scene::arch_b;
using scene::arch_cx;
using scene::arch_cy;
using scene::arch_ring;

constexpr float impost_top = 490, impost_bottom = 512;
constexpr float plinth_top = 736;
constexpr int voussoirs = 29;  // odd, so a keystone crowns the arch

// The far edge of the arch's thickness: the opening seen shrunk towards the vanishing point.
float back_opening_distance(Vec2 p) {
  constexpr float s = 0.972f;
  Vec2 v = scene::vanishing;
  return scene::opening_distance(v + (p - v) * (1.0f / s)) * s;
}

// Angle around the arch, 0 at the right springing to pi at the left.
float arch_angle(Vec2 p) {
  float ra = arch_a + arch_ring * 0.5f, rb = arch_b + arch_ring * 0.5f;
  return std::atan2((arch_cy - p.y) / rb, (p.x - arch_cx) / ra);
}

// Voussoir stones: index and distance (in pixels) to the nearest radial joint.
void voussoir_at(Vec2 p, int& index, float& joint_distance) {
  const float step = 3.14159265f / float(voussoirs);
  float theta = arch_angle(p);
  float f = theta / step;
  index = int(std::floor(f));
  float to_joint = std::fmin(f - std::floor(f), std::ceil(f) - f) * step;
  float radius = length(p - Vec2{arch_cx, arch_cy});
  joint_distance = to_joint * radius;
}

Rgb voussoir_colour(Vec2 p, float from_opening, float keystone_reach) {
  int index;
  float joint;
  voussoir_at(p, index, joint);
  float tone = 0.86f + 0.26f * hash01(index, 3, 421);
  Rgb stone = hex(0x5e4e4e) * tone * stone_grain(p.x, p.y, 423);
  // A chamfer along the opening catches the light; the joints are dark.
  float chamfer = 1.0f - smoothstep(2.0f, 6.0f, from_opening);
  stone = stone * (1.0f + 0.35f * chamfer);
  float outer_edge = 1.0f - smoothstep(0.5f, 2.2f, keystone_reach - from_opening);
  float mortar = std::fmax(1.0f - smoothstep(0.7f, 2.0f, joint), outer_edge);
  return mix(stone, stone * 0.45f, mortar);
}

Rgb wall_colour(Vec2 p) {
  // The pier is dressed in larger blocks and stands a little proud of the wall.
  if (p.x >= scene::pier_left && p.x < scene::pier_right + 20.0f) {
    Rgb stone = ashlar(p.x, p.y, {46, 110, 7, 431}, hex(0x54474a));
    return stone;
  }
  Rgb stone = ashlar(p.x, p.y, {38, 92, 0, 433}, hex(0x463b40));
  // Shadow the pier throws on the wall beside it.
  float shadow = smoothstep(scene::pier_left - 16.0f, scene::pier_left, p.x) * (p.x < scene::pier_left ? 1.0f : 0.0f);
  return stone * (1.0f - 0.45f * shadow);
}

// An engaged column on the pier's face, carrying the arch's impost: drums of stone, rounded by
// the light that comes from the opening and the lantern on its right.
void paint_column(Canvas& c) {
  const float cx = (scene::pier_left + scene::pier_right) * 0.5f, r = 40.0f;
  const float top = impost_bottom, bottom = plinth_top;
  for_box(c, cx - r - 8, top, cx + r + 8, bottom, [&](int x, int y, float fx, float fy) {
    float base_moulding = smoothstep(bottom - 14.0f, bottom - 10.0f, fy);  // a torus at the foot
    float neck = 1.0f - smoothstep(top + 6.0f, top + 10.0f, fy);            // a collar under the capital
    float radius = r + 5.0f * std::max(base_moulding, neck);
    float d = std::fabs(fx - cx) - radius;
    float a = coverage(d);
    if (a <= 0.0f) return;
    float n = clamp01((fx - cx) / radius * 0.5f + 0.5f);  // 0 at the left edge, 1 at the right
    float drum = std::fmod(fy - top, 57.0f);
    float joint = 1.0f - smoothstep(0.5f, 1.8f, std::fmin(drum, 57.0f - drum));
    Rgb stone = hex(0x6a5858) * stone_grain(fx, fy, 455) * (0.45f + 0.8f * std::pow(n, 1.3f));
    stone = mix(stone, stone * 0.5f, joint);
    // The pier behind shows in shadow at both sides.
    c.blend(x, y, stone * terrace_light(fx, fy), a);
  });
}

}  // namespace

void paint_walls(Canvas& c) {
  for_box(c, 0, 0, float(c.width), scene::floor_top, [&](int x, int y, float fx, float fy) {
    Vec2 p{fx, fy};
    float open = scene::opening_distance(p);
    if (open > -1.0f) {
      // In front: the wall or the voussoir ring.
      Rgb col = wall_colour(p);
      if (fy < arch_cy + 2.0f && fx > arch_cx - arch_a - arch_ring - 20.0f) {
        int index;
        float joint;
        voussoir_at(p, index, joint);
        bool keystone = index == voussoirs / 2;
        float reach = keystone ? arch_ring + 16.0f : arch_ring;
        float ring = sd_ellipse(p, {arch_cx, arch_cy}, arch_a + reach, arch_b + reach);
        float on_ring = coverage(ring);
        if (on_ring > 0.0f) col = mix(col, voussoir_colour(p, open, reach), on_ring);
      }
      c.blend(x, y, col * terrace_light(fx, fy), coverage(-open));
    }
    if (open > 1.0f || open < -40.0f) return;
    float back = back_opening_distance(p);
    if (back < -1.0f) return;
    // The arch's soffit and the pier's inner face, in the wall's own shadow.
    float depth = clamp01(back / 20.0f);
    int index;
    float joint;
    voussoir_at(p, index, joint);
    Rgb stone = hex(0x4a3a3e) * (0.85f + 0.25f * hash01(index, 5, 441)) * stone_grain(fx, fy, 443);
    float mortar = fy < arch_cy ? 1.0f - smoothstep(0.6f, 1.6f, joint * 0.7f) : 0.0f;
    stone = mix(stone, stone * 0.4f, mortar) * (0.65f + 0.35f * depth);
    c.blend(x, y, stone * terrace_light(fx, fy), coverage(open) * coverage(-back));
  });
  // The impost the arch springs from, and the pier's plinth.
  auto band = [&](float x0, float x1, float y0, float y1, Rgb stone) {
    for_box(c, x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](int x, int y, float fx, float fy) {
      float a = coverage(sd_box({fx, fy}, x0, y0, x1, y1));
      if (a <= 0.0f) return;
      float t = (fy - y0) / (y1 - y0);
      float profile = t < 0.2f ? 1.25f : (t < 0.55f ? 1.0f : 0.72f - 0.25f * (t - 0.55f));
      Rgb col = stone * profile * stone_grain(fx, fy, 451);
      c.blend(x, y, col * terrace_light(fx, fy), a);
    });
  };
  paint_column(c);
  band(scene::pier_left - 12.0f, scene::pier_right + 10.0f, impost_top, impost_bottom, hex(0x7a6664));
  band(scene::pier_left - 10.0f, scene::pier_right + 8.0f, plinth_top, scene::floor_top, hex(0x5e4e50));
}

void paint_parapet(Canvas& c) {
  const float x0 = scene::pier_right + 6.0f;
  for_box(c, x0 - 1, scene::parapet_top - 1, float(c.width), scene::floor_top, [&](int x, int y, float fx, float fy) {
    float a = coverage(std::max(x0 - fx, scene::parapet_top - fy));
    if (a <= 0.0f) return;
    Rgb col;
    float t = fy - scene::parapet_top;
    if (t < 4.0f) {
      // The coping's top catches the sky.
      col = mix(hex(0x8a7890), hex(0x6a5a6a), t / 4.0f) * stone_grain(fx, fy, 461);
    } else if (t < scene::parapet_face - scene::parapet_top) {
      col = ashlar(fx, fy, {40, 120, scene::parapet_top - 20.0f, 463}, hex(0x6e5c5e));
    } else {
      float under = t - (scene::parapet_face - scene::parapet_top);
      col = ashlar(fx, fy, {26, 84, scene::parapet_face, 465}, hex(0x4c3e44));
      col = col * (0.55f + 0.45f * smoothstep(0.0f, 8.0f, under));
    }
    c.blend(x, y, col * terrace_light(fx, fy), a);
  });
}

void paint_floor(Canvas& c) {
  const Vec2 v = scene::vanishing;
  for_box(c, 0, scene::floor_top, float(c.width), float(c.height), [&](int x, int y, float fx, float fy) {
    float h = fy - v.y;
    // Flagstones of equal size on the ground plane, in alternate rows offset by half.
    float depth = 2900.0f / h;
    float across = (fx - v.x) / h * 2.9f;
    float row = std::floor(depth);
    // Each row of flags is laid from its own starting joint, as a mason would.
    float shifted = across + hash01(int(row), 0, 475);
    float col_i = std::floor(shifted);
    float du = 2.9f / h, dv = 2900.0f / (h * h);
    float ju = std::fmin(shifted - col_i, 1.0f - (shifted - col_i)) / du;
    float jv = std::fmin(depth - row, 1.0f - (depth - row)) / dv;
    float joint = 1.0f - smoothstep(0.5f, 1.8f, std::fmin(ju, jv));
    float tone = 0.82f + 0.3f * hash01(int(col_i), int(row), 471);
    Rgb stone = hex(0x4e4046) * tone * stone_grain(shifted * 90.0f, depth * 90.0f, 473);
    stone = mix(stone, stone * 0.35f, joint);
    // Polished by wear: a cool sheen from the open sky near the parapet, fading forwards.
    float sheen = std::exp(-(fy - scene::floor_top) / 70.0f) * smoothstep(560.0f, 900.0f, fx) * 0.25f;
    Rgb col = stone * terrace_light(fx, fy) + hex(0x8e7aa8) * (sheen * (0.6f + 0.4f * tone));
    c.at(x, y) = col * (1.0f - 0.35f * smoothstep(scene::floor_top, float(c.height), fy));
  });
}

void paint_architecture(Canvas& c) {
  paint_walls(c);
  paint_bookcase(c);
  paint_parapet(c);
  paint_floor(c);
}

}  // namespace artgen
