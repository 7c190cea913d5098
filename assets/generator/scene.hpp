#pragma once
// Where things stand in the terrace painting (1586 x 992 pixels, y down). The lights of the
// launcher's lighting shader are anchored at these points, so they are fixed; the rest of the
// architecture is ours to place around them.
#include "raster.hpp"
#include "shapes.hpp"

namespace artgen::scene {

constexpr int width = 1586;
constexpr int height = 992;

// Lit by the shader.
constexpr Vec2 lantern{762, 268};
constexpr Vec2 moon{1227, 176};  // the shader's faint warm light
constexpr Vec2 wick_near{1319, 725};
constexpr Vec2 wick_far{1373, 684};
constexpr float candle_to_floor = 138;  // the shader pools candle light this far below a wick
constexpr Vec2 orb{1518, 801};          // the teal glow
constexpr Vec2 fall_foot{1189, 619};
constexpr float fall_top = 509, fall_bottom = 624;
constexpr Vec2 twinkles[5] = {{1100.68f, 74.4f}, {1026.14f, 163.68f}, {902.43f, 246.02f},
                              {1141.92f, 279.74f}, {1489.25f, 285.70f}};

// The lake's far bank and near shore as the shader draws its ripples between them.
inline float far_bank(float x) { return 606.0f + smoothstep(882.0f, 1140.0f, x) * 21.0f; }
inline float shore(float x) { return 704.0f - smoothstep(1100.0f, 1220.0f, x) * 51.0f; }
// Centre of the waterfall's curtain at height y.
inline float fall_centre(float y) {
  float drop = y - fall_top;
  return 1200.0f + 11.0f * std::exp(-drop * 0.094f) - 0.086f * drop;
}

// The great arch: an ellipse over the opening, whose right pier stands beyond the frame.
constexpr float arch_cx = 1170, arch_cy = 505, arch_a = 470, arch_b = 470;
constexpr float pier_left = 590, pier_right = 700;  // the left pier's front face
constexpr float arch_ring = 46;                     // depth of the voussoir ring
constexpr float parapet_top = 712, parapet_face = 727, floor_top = 778;
constexpr Vec2 vanishing{960, 540};

// The opening's edge height at x (the sky and land are seen below it).
inline float arch_edge(float x) {
  float u = (x - arch_cx) / arch_a;
  if (u <= -1.0f || u >= 1.0f) return arch_cy;
  return arch_cy - arch_b * std::sqrt(1.0f - u * u);
}
// Signed distance to the opening (negative inside), above the floor line.
float opening_distance(Vec2 p);

}  // namespace artgen::scene
