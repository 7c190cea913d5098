// Hair: a cap, a fan of back locks, a fringe and side locks, plus long locks, braids or curls
// by style; and the fitting that keeps it out of the hat, the shoulders and the chest.
#include <algorithm>
#include <cmath>

#include "model/face.hpp"

namespace model::face {

namespace {

using appearance::HAIR;

constexpr Packed TIE_GOLD = 0xF7BF59;

// Each 8-bit channel c becomes min(truncate(1.09c + 9), 255).
Packed lighten(Packed colour) {
  Packed out = 0;
  for (int shift : {16, 8, 0}) {
    auto c = static_cast<float>((colour >> shift) & 0xFF);
    auto v = static_cast<Packed>(std::min(c * 1.09f + 9.0f, 255.0f));
    out |= v << shift;
  }
  return out;
}

struct Colours {
  Packed base, light, lighter;
};

Colours colours_of(const Appearance& look) {
  Packed base = HAIR[look.hair_colour];
  Packed light = lighten(base);
  return {base, light, lighten(light)};
}

// Where back lock i sits on the ring over the crown, and how far its tip has swung.
struct BackSwing {
  float e, sin_e, cos_e, f, g;
};

BackSwing back_swing(Vec3 swing, int i, float time) {
  float e = 0.299f * static_cast<float>(i);
  // The tips circle slowly, each lock with its own phase.
  return {e, std::sin(e), std::cos(e), swing.x + 0.025f * std::sin(e + 2.5f * time),
          swing.z + 0.018f * std::cos(2.8f * time + 2.0f * e)};
}

void back_layer(Model& model, const Appearance& look, const Colours& c, Vec3 swing, float time) {
  std::size_t style = look.hair_style;
  model.oval({0, 0.105f, -0.032f}, {0.228f, 0.199f, 0.222f}, c.base);
  model.oval({0, 0.006f, -0.092f}, {0.209f, 0.187f, 0.16f}, c.base);
  if (style == 3) {
    constexpr Vec3 curls[] = {{-0.18984f, 0.18245f, 0.005995f}, {-0.1619f, 0.2118f, 0.076935f},
                              {-0.092754f, 0.18205f, 0.12829f}, {0, 0.212f, 0.147f},
                              {0.092754f, 0.18205f, 0.12829f},  {0.1619f, 0.2118f, 0.076935f},
                              {0.18984f, 0.18245f, 0.005995f}};
    for (std::size_t n = 0; n < std::size(curls); ++n)
      model.oval(curls[n], {0.093f, 0.093f, 0.093f}, n % 2 == 0 ? c.base : c.light);
  }
  for (int i = -5; i <= 5; ++i) {
    LockShape back = back_lock(look, swing, i, time);
    model.lock(back.curve, back.width, back.depth, back.colour);
    if (style == 3) {
      BackSwing b = back_swing(swing, i, time);
      float x = 0.26f * b.f + 0.20915f * b.sin_e;
      float z = 0.26f * b.g + 0.89f * (-0.03f - 0.235f * b.cos_e);
      float y = 0.023f * std::cos(4.0f * b.e);
      model.oval({x, y - 0.025f + 0.26f * swing.y, z}, {0.087f, 0.087f, 0.087f}, c.base);
      model.oval({x, y + 0.107f + 0.26f * swing.y, z}, {0.087f, 0.087f, 0.087f}, c.light);
    }
  }
}

void braid(Model& model, const Colours& c, float s, float o, Vec3 swing) {
  auto along = [&](float v) {
    return Vec3{0.212f * s + 0.029f * s * std::sin(-3.0f * v) + 0.55f * o * v * v,
                0.016f - 0.601f * v + swing.y * v * v,
                0.121f + 0.168f * v + 0.052f * std::sin(2.8f * v) + std::max(swing.z, -0.032f) * v * v};
  };
  for (int i = 0; i <= 8; ++i) {
    float v = static_cast<float>(i) / 10.0f;
    float zigzag = 0.014f * (1.0f - 2.0f * static_cast<float>(i % 2));
    float scale = 1.0f - 0.42f * v;
    model.oval(along(v) + Vec3{zigzag, 0, 0}, Vec3{0.058f, 0.079f, 0.056f} * scale, i % 2 == 0 ? c.base : c.lighter);
  }
  model.limb(along(0.82f), along(0.87f), TIE_GOLD, 0.046f, 0.042f);
  model.lock({along(0.84f), along(0.94f), along(1.07f)}, {0.039f, 0, 0}, {0, 0, 0.032f}, c.base);
}

void front_layer(Model& model, const Appearance& look, const Colours& c, Vec3 swing, float time) {
  std::size_t style = look.hair_style;
  bool swept = style == 4;
  float x0 = swept ? 0.081f : 0.055f;
  float a = swept ? 0.238f : 0.171f;
  Vec3 w = 0.067f * swing;
  struct Fringe {
    float control_x, control_z;
    Vec3 tip;
    float swept_tip_x;
    bool light;
  };
  constexpr Fringe fringe[] = {
      {-0.142f, 0.25256f, {-0.203f, 0.035431f, 0.17964f}, -0.221f, true},
      {-0.071f, 0.29339f, {-0.118f, 0.084716f, 0.21291f}, -0.15f, false},
      {0, 0.307f, {-0.033f, 0.087f, 0.224f}, -0.079f, false},
      {0.071f, 0.29339f, {0.052f, 0.059284f, 0.21291f}, -0.008f, true},
      {0.142f, 0.25256f, {0.137f, 0.078569f, 0.17964f}, 0.063f, false},
  };
  for (int j = 0; j < 5; ++j) {
    const Fringe& f = fringe[j];
    Vec3 tip = f.tip + w;
    if (swept) tip.x = f.swept_tip_x + w.x;
    model.lock({{x0 + 0.03053f * static_cast<float>(j - 2), 0.283f, 0.024f}, {f.control_x, a, f.control_z}, tip},
               {0.071f, 0, 0}, {0, 0, 0.038f}, f.light ? c.light : c.base);
  }
  for (float s : {-1.0f, 1.0f}) {
    float o = swing.x + 0.025f * std::cos(2.7f * time + s);
    LockShape side = side_lock(look, swing, s, time);
    model.lock(side.curve, side.width, side.depth, side.colour);
    Vec3 root = side.curve.root;
    if (style == 1) {
      model.lock({root, {0.241f * s, -0.267f, 0.231f},
                  {0.2012f * s + 0.46552f * o, 0.8464f * swing.y - 0.53692f,
                   0.8464f * std::max(swing.z, -0.032f) + 0.30343f}},
                 {0.059f, 0, 0}, {0, 0, 0.062f}, c.base);
    } else if (style == 2) {
      braid(model, c, s, o, swing);
    }
  }
}

}  // namespace

LockShape back_lock(const Appearance& look, Vec3 swing, int i, float time) {
  Colours c = colours_of(look);
  auto [e, sin_e, cos_e, f, g] = back_swing(swing, i, time);
  bool long_hair = look.hair_style == 1;
  float j = long_hair ? 0.51f + 0.18f * cos_e : 0.165f;
  float h = long_hair ? -0.235f : -0.012f;
  float k = i % 2 == 0 ? 0.0f : (i > 0 ? 1.0f : -1.0f);
  Curve curve{{0.119f * sin_e, 0.254f, -0.119f * cos_e},
              {0.035f * cos_e + 0.19f * f + 0.2961f * sin_e, 0.19f * swing.y - 0.045f,
               1.26f * (-0.03f - 0.235f * cos_e) + 0.19f * g + 0.035f * sin_e},
              {0.265f * sin_e + 0.021f * std::cos(3.0f * e) + 1.35f * j * f, 0.037f * k - j + 1.35f * j * swing.y,
               -0.03f - 0.235f * cos_e + h + 1.35f * j * g}};
  return {curve, {0.079f * cos_e, 0, 0.079f * sin_e}, {0.06f * sin_e, 0, -0.06f * cos_e},
          i % 3 == 0 ? c.light : c.base};
}

LockShape side_lock(const Appearance& look, Vec3 swing, float s, float time) {
  float o = swing.x + 0.025f * std::cos(2.7f * time + s);
  return {{{0.156f * s, 0.19f, 0.059f},
           {0.25016f * s, 0.01888f, 0.14278f},
           {0.164f * s + 0.24f * o, 0.24f * swing.y - 0.132f, 0.24f * swing.z + 0.132f}},
          {0.047f, 0, 0},
          {0, 0, 0.055f},
          colours_of(look).light};
}

void hair(Model& model, const Appearance& look, Vec3 swing, int layer, float time) {
  if (look.hair_style == 5) return;
  Colours c = colours_of(look);
  if (layer == 0)
    back_layer(model, look, c, swing, time);
  else
    front_layer(model, look, c, swing, time);
}

namespace {

// Hair above the hat band is pulled in to just outside the hat's inner radius. Branch-free, so
// a block of points can go through it together; 1·x is x exactly where nothing changes.
inline void under_hat(float& x, float y, float& z, std::size_t hat_style) {
  float t = std::sqrt(x * x + z * z);
  bool crown = hat_style == 3;
  float w = crown ? 0.247f : 0.273f;
  // Hats 0–2 sit tilted back.
  float c = crown ? y : y - 0.138f * (z + 0.016f);
  float e = smoothstep((c - 0.044f) / 0.061f);
  float f = 1.0f + e * ((w + (t - w) * 0.008f / (t + 0.024f - w)) / t - 1.0f);
  f = t > w ? f : 1.0f;
  x = f * x;
  z = f * z;
}

// The hair frame's values as the fitting below uses them, worked out once per block of points.
struct BodyFrame {
  FixedRotation to_body, to_head;  // conjugate(turn) and turn
  Vec3 anchor, normal, forward;    // forward: turn · (0, 0, 1)
  float drape, drape_height, offset;
  explicit BodyFrame(const HairFrame& f)
      : to_body(conjugate(f.turn)), to_head(f.turn), anchor(f.anchor), normal(f.normal),
        forward(f.turn * Vec3{0, 0, 1}), drape(f.drape), drape_height(f.drape_height), offset(f.offset) {}
};

// a < b ? b : a, which is std::max by value: through std::max's references the compiler kept
// one of the loops below scalar.
inline float larger(float a, float b) { return a < b ? b : a; }

// Below the head, short hair: a soft floor, ending no lower than about 0.116 above the anchor.
// `y` is the incoming height.
inline Vec3 above_floor(float x, float y, float z, const BodyFrame& f) {
  float m = x - f.anchor.x, k = y - f.anchor.y, l = z - f.anchor.z;
  f.to_body.apply(m, k, l);
  float g = larger(0.142f - k, 0.0f);
  k = k + g * g / (g + 0.026f);
  f.to_head.apply(m, k, l);
  return {f.anchor.x + m, f.anchor.y + k, f.anchor.z + l};
}

// Below the head, long hair and braids: out of the shoulders, the chest and the back. `Front`
// is the front layer; `Drape` is a drape above zero.
template <bool Front, bool Drape>
inline Vec3 off_the_body(float x, float y, float z, const BodyFrame& f) {
  float m = x - f.anchor.x, k = y - f.anchor.y, l = z - f.anchor.z;
  f.to_body.apply(m, k, l);
  float r = -1.0f;
  if constexpr (Front) {
    r = 1.0f;
    if constexpr (Drape) {
      float v = f.drape * smoothstep((0.24f - k) / 0.19f);
      k = k + 0.082f * v;
      l = l - 0.026f * v;
      m = m + v * (0.68f * x - m);
    }
    // Front hair falls inside the shoulders.
    float u = smoothstep((0.214f - k) / 0.16f);
    float g = larger(std::fabs(m) - 0.207f, 0.0f);
    m = m - std::copysign(1.0f, m) * g * g * u / (g + 0.087f);
  }
  float across = m / 0.47f;
  float a = std::sqrt(larger(1.0f - across * across, 0.0f));
  float q = smoothstep((0.16f - std::fabs(m)) / 0.086f);
  float depth = Front ? 0.247f * a + 0.038f + f.drape * 0.046f * q : 0.219f * a + 0.089f + 0.75f * larger(-k, 0.0f);
  float push = larger(depth + 0.018f - r * l, 0.0f);
  l = l + r * push * push / (push + 0.018f) * smoothstep((0.23f - k) / 0.09f) * smoothstep((-y - 0.06f) / 0.083f);
  f.to_head.apply(m, k, l);
  Vec3 result{f.anchor.x + m, f.anchor.y + k, f.anchor.z + l};
  if constexpr (!Drape) return result;

  float lifted = Front ? 0.064f * f.drape_height + 0.26f : 0.163f * f.drape_height + 0.468f + 0.142f * l;
  float d = lifted + 0.052f - f.offset - dot(f.normal, result);
  float over = larger(d, 0.0f);
  float amount = over * over / (over + 0.052f);
  if constexpr (!Front) return result + f.drape * amount * f.normal - Vec3{0, 0, 0.38f * f.drape * amount};
  Vec3 draped = result + f.drape * amount * f.normal;
  Vec3 seen = f.to_body(draped - f.anchor);
  float g = larger(0.32f - seen.z, 0.0f);
  float pull = g * g * f.drape * smoothstep((0.15f - seen.y) / 0.108f) / (g + 0.028f);
  return draped + pull * f.forward;
}

// Calls `fit` with the form of the fitting below the head that this look and layer take.
template <typename Fit>
void with_body_fit(const Appearance& look, int layer, const HairFrame& frame, Fit&& fit) {
  if (look.hair_style != 1 && look.hair_style != 2) return fit(above_floor);
  bool drape = frame.drape > 0.0f;
  if (layer == 1)
    return drape ? fit(off_the_body<true, true>) : fit(off_the_body<true, false>);
  return drape ? fit(off_the_body<false, true>) : fit(off_the_body<false, false>);
}

// fit_hair for one point, and for a block of points at a time (as Model::fit can use it).
struct HairFitting {
  const Appearance& look;
  int layer;
  const HairFrame& frame;

  Vec3 operator()(Vec3 p) const {
    float x = p.x, z = p.z;
    if (look.hat_style != 4) under_hat(x, p.y, z, look.hat_style);
    if (p.y >= -0.06f) return {x, p.y, z};
    const BodyFrame body(frame);
    Vec3 out;
    with_body_fit(look, layer, frame, [&](auto below) { out = below(x, p.y, z, body); });
    return out;
  }

  void block(const float* x, const float* y, const float* z, float* ox, float* oy, float* oz, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
      ox[i] = x[i];
      oy[i] = y[i];
      oz[i] = z[i];
    }
    if (look.hat_style != 4)
      for (std::size_t i = 0; i < n; ++i) under_hat(ox[i], y[i], oz[i], look.hat_style);
    const BodyFrame body(frame);
    with_body_fit(look, layer, frame, [&](auto below) { keep_below(below, body, y, ox, oy, oz, n); });
  }

  // Every point goes through `below`, so the loop stays straight; those at head height keep
  // what they had.
  template <typename Below>
  static void keep_below(Below below, const BodyFrame& body, const float* y, float* ox, float* oy, float* oz,
                         std::size_t n) {
    float fx[Model::FIT_BLOCK], fy[Model::FIT_BLOCK], fz[Model::FIT_BLOCK];
    for (std::size_t i = 0; i < n; ++i) {
      Vec3 r = below(ox[i], y[i], oz[i], body);
      fx[i] = r.x;
      fy[i] = r.y;
      fz[i] = r.z;
    }
    for (std::size_t i = 0; i < n; ++i) {
      bool under = !(y[i] >= -0.06f);
      ox[i] = select(under, fx[i], ox[i]);
      oy[i] = select(under, fy[i], oy[i]);
      oz[i] = select(under, fz[i], oz[i]);
    }
  }
};

}  // namespace

Vec3 fit_hair(Vec3 p, const Appearance& look, int layer, const HairFrame& frame) {
  return HairFitting{look, layer, frame}(p);
}

void fitted_hair(Model& model, const Appearance& look, Vec3 swing, const HairFrame& frame, float time) {
  if (look.hair_style == 5) return;
  for (int layer : {0, 1}) {
    model.fit([&](Model& m) { hair(m, look, swing, layer, time); }, HairFitting{look, layer, frame});
  }
}

}  // namespace model::face
