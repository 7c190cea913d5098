// Last touches over the whole painting: the left side, which the launcher covers with its panel,
// is kept darker and quieter; the corners fall off; a faint canvas grain.
#include "noise.hpp"
#include "painting.hpp"

namespace artgen {

void finish(Canvas& c) {
  const float w = float(c.width), h = float(c.height);
  for_box(c, 0, 0, w, h, [&](int x, int y, float fx, float fy) {
    // Behind the panel: darker, and flattened towards one dusky tone.
    float calm = 1.0f - smoothstep(320.0f, 700.0f, fx);
    Rgb here = c.at(x, y);
    Rgb flat = mix(here, Rgb{0.10f, 0.075f, 0.095f}, 0.35f);
    c.at(x, y) = mix(here, flat * 0.62f, calm);
    float u = fx / w - 0.6f, v = fy / h - 0.5f;
    float vignette = 1.0f - 0.30f * smoothstep(0.25f, 0.75f, std::sqrt(u * u * 1.2f + v * v * 1.8f));
    float grain = 1.0f + 0.03f * (value_noise(fx * 0.8f, fy * 0.8f, 601) - 0.5f) +
                  0.02f * (fbm(fx * 0.05f, fy * 0.05f, 3, 603) - 0.5f);
    c.at(x, y) = c.at(x, y) * (vignette * grain);
  });
}

}  // namespace artgen
