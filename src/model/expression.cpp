// The face's animation: blinks, glances and the slow smile, all from the clock.
#include <cmath>

#include "model/face.hpp"

namespace model::face {

namespace {

// Non-negative remainder.
float cycle(float time, float period) {
  float r = std::fmod(time, period);
  return r < 0.0f ? r + period : r;
}

struct Glance {
  float x, y, at;
};

constexpr float BLINKS[] = {14.9f, 2.7f, 6.09f, 6.4f, 11.04f};
constexpr Glance GLANCES[] = {{-0.78f, 0.22f, 1.4f}, {0, 0, 2.36f},    {0.58f, -0.31f, 4.8f}, {0.77f, 0.21f, 5.28f},
                              {0, 0, 6.44f},         {-0.36f, -0.46f, 9.3f}, {0, 0, 10.2f}};

}  // namespace

Expression::Expression(float time, float strain_in, float lift_in) : strain(strain_in), lift(lift_in) {
  float a = cycle(time, 11.7f);
  float f = cycle(time, 17.0f);
  open = 1.0f;
  // Each lid closes in 0.066 s and reopens over 0.11 s after 0.08 s.
  for (float u : BLINKS) open *= 1.0f - smoothstep((f - u) / 0.066f) + smoothstep((f - u - 0.08f) / 0.11f);
  float gx = 0, gy = 0;
  for (const Glance& g : GLANCES) {
    float blend = smoothstep((a - g.at) / 0.14f);
    gx = gx + (g.x - gx) * blend;
    gy = gy + (g.y - gy) * blend;
  }
  glance_x = (1.0f - strain) * gx;
  glance_y = (1.0f - strain) * gy;
  smile = (1.0f - lift) * (1.0f - strain) * (0.64f + 0.32f * std::sin(1.32f * time));
}

}  // namespace model::face
