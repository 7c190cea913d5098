// Five wand styles: plain, fork, sunburst, crescent and spiral, each with gold ferrules and a
// glowing gem at the tip.
#include "accessories/wand.hpp"

#include <cmath>
#include <cstdlib>

namespace accessories {

namespace {

using model::Packed;
using model::Vec3;

constexpr Packed GOLD = 0xFFCE68;
constexpr Packed WHITE = 0xFFFFFF;

struct Style {
  float length;
  Packed shaft;
};

// Indexed by look.wand with no check here; appearance::parse keeps that value below 5.
constexpr Style STYLES[] = {
    {1.0f, 0x492533}, {1.19f, 0x94512A}, {1.07f, 0xF2B942}, {1.18f, 0x435291}, {1.3f, 0x2B274B},
};

}  // namespace

Vec3 held_wand(model::Model& model, Vec3 grip, const appearance::Appearance& look, float butt) {
  const Style& style = STYLES[look.wand];
  Packed shaft = style.shaft;
  Packed glow = appearance::GLOWS[look.glow];
  // The direction is about 0.714 long, not 1, so a style length of 1.0 gives roughly 0.714 from
  // grip to tip and 1.3 gives 0.93.
  Vec3 tip = grip + style.length * Vec3{-0.35f, 0.485f, 0.39f};
  Vec3 u = model::normalise(tip - grip);
  // Facing the camera, in the x–y plane.
  Vec3 s = model::normalise(model::cross(u, {0, 0, 1}));
  // Third axis, perpendicular to the shaft and to `s`; only the spiral needs it, to wind around
  // the shaft.
  Vec3 s2 = model::cross(u, s);

  model.beam(grip - butt * u, tip, 7, shaft, 0.046f, 0.018f);
  model.beam(grip, grip + 0.076f * u, 7, GOLD, 0.059f, 0.054f);
  model.beam(tip - 0.135f * u, tip, 7, GOLD, 0.039f, 0.025f);

  switch (look.wand) {
    case 1:  // fork
      for (float side : {-1.0f, 1.0f}) {
        // Each prong leaves the shaft 0.36 below the tip, bends at this knee 0.14 to the side,
        // then closes in to 0.097 as it passes the tip. `side` mirrors it.
        Vec3 knee = tip - 0.094f * u + 0.14f * side * s;
        model.beam(tip - 0.36f * u, knee, 6, shaft, 0.052f, 0.034f);
        model.beam(knee, tip + 0.11f * u + 0.097f * side * s, 6, shaft, 0.038f, 0);
      }
      break;
    case 2:  // sunburst
      for (int i = 0; i < 8; ++i) {
        float theta = model::TAU * static_cast<float>(i) / 8.0f;
        // Even rays are 0.222 long and lie along `s` and `u`; odd ones are 0.158 and fall on the
        // diagonals.
        float length = 0.222f - 0.064f * static_cast<float>(i % 2);
        model.beam(tip, tip + length * (std::cos(theta) * s + std::sin(theta) * u), 5, GOLD, 0.051f, 0);
      }
      break;
    case 3:  // crescent: thickest below the tip, open above it
      for (int i = 0; i < 12; ++i) {
        // Angle 0 points back down the shaft. The twelve pieces run from -2.382 to 2.382 radians,
        // leaving a gap of about 87 degrees above the tip.
        float theta0 = static_cast<float>(i - 6) * 0.397f;
        float theta1 = static_cast<float>(i - 5) * 0.397f;
        // Thickness falls from 0.061 at the middle to 0.007 at both horns. Each piece ends with
        // the angle and thickness the next one starts with, so no step shows.
        model.beam(tip + 0.183f * (std::sin(theta0) * s - std::cos(theta0) * u),
                   tip + 0.183f * (std::sin(theta1) * s - std::cos(theta1) * u), 6, GOLD,
                   0.061f - 0.009f * static_cast<float>(std::abs(i - 6)),
                   0.061f - 0.009f * static_cast<float>(std::abs(i - 5)));
      }
      break;
    case 4: {  // spiral from 15 % to 92 % of the way to the tip
      auto coil = [&](int i) {
        float along = 0.15f + 0.035f * static_cast<float>(i);
        // Over 22 steps this reaches about 15.1 radians, or 2.4 turns.
        float phi = 0.686f * static_cast<float>(i);
        return grip + along * (tip - grip) + 0.065f * (std::cos(phi) * s + std::sin(phi) * s2);
      };
      for (int i = 0; i < 22; ++i) model.beam(coil(i), coil(i + 1), 5, glow, 0.022f, 0.022f);
      break;
    }
    default:
      break;
  }

  model::gem(model, tip, 0.12012f, 0.084f, glow);
  // The small white gem is raised along the frame's y axis, not along the shaft.
  model::gem(model, tip + Vec3{0, 0.032f, 0}, 0.05863f, 0.041f, WHITE);
  return model.transform(tip);
}

}  // namespace accessories
