// The head: skull, ears with studs, eyes with lids and lashes, brows, freckles, nose and mouth,
// then the hair and the hat.
#include <algorithm>
#include <cmath>

#include "model/face.hpp"
#include "model/vertex_blocks.hpp"

namespace model::face {

namespace {

using appearance::SKIN;

// Rings run from the chin to the top of the head. The zero radii at both ends close the skull to a
// point, and z_shift slides the lower rings forwards, by 0.098 at the very bottom, so the jaw sits
// under the face.
constexpr Section SKULL[] = {
    {-0.203f, 0, 0, 0.098f},          {-0.198f, 0.048f, 0.06f, 0.086f},   {-0.18f, 0.091f, 0.103f, 0.064f},
    {-0.151f, 0.135f, 0.133f, 0.049f}, {-0.104f, 0.174f, 0.163f, 0.029f}, {-0.059f, 0.196f, 0.189f, 0.011f},
    {-0.018f, 0.205f, 0.205f, 0},      {0.048f, 0.205f, 0.205f, 0},       {0.105f, 0.202f, 0.195f, 0},
    {0.166f, 0.181f, 0.178f, -0.005f}, {0.209f, 0.146f, 0.146f, -0.007f}, {0.244f, 0.091f, 0.092f, -0.01f},
    {0.263f, 0, 0, -0.01f}};

// The last ring has a radius of its own instead of closing to a point. With the nose placed at y
// -0.062, z 0.193, that ring lands at y -0.009 and spans z 0.189 to 0.205, no further out than the
// skull there.
constexpr Section NOSE[] = {{-0.019f, 0, 0, 0},
                            {-0.011f, 0.019f, 0.025f, 0},
                            {0, 0.015f, 0.031f, 0},
                            {0.027f, 0.012f, 0.013f, 0.005f},
                            {0.053f, 0.009f, 0.008f, 0.004f}};

// Indexed directly by look.glow, as FRECKLES is by look.skin, so both must stay within 0 to 7.
constexpr Packed EYES[] = {0x1888A0, 0x259574, 0xC27729, 0xB04B39, 0xA63955, 0x995184, 0x6B56B5, 0x50758C};
constexpr Packed FRECKLES[] = {0xE8A38A, 0xD48A68, 0xC57350, 0x9E5141, 0x854037, 0x673430, 0x49252B, 0x311C26};
constexpr Packed STUD_GOLD = 0xFFCF67;

// A run of quads joining consecutive columns; the first column only opens the strip.
class Strip {
 public:
  Strip(detail::FlatFaces& faces, Rgba colour) : faces_(faces), colour_(colour) {}
  // A column whose low and high edges coincide narrows the strip to a point; the eye corners and
  // disc ends are closed this way.
  void add(const Column& next) {
    if (started_) {
      faces_.add({last_.x, last_.y_low, last_.z}, {next.x, next.y_low, next.z}, {next.x, next.y_high, next.z},
                 {last_.x, last_.y_high, last_.z}, colour_);
    }
    last_ = next;
    started_ = true;
  }

 private:
  detail::FlatFaces& faces_;
  Rgba colour_;
  Column last_{};
  bool started_ = false;
};

// B at step j of n across the eye: j·2/n − 1.
float step(int j, int n) { return static_cast<float>(j) * 2.0f / static_cast<float>(n) - 1.0f; }

void open_eye(detail::FlatFaces& faces, const EyeSpace& eye_space, Packed iris) {
  float s = eye_space.side;
  Strip white{faces, from_bytes(255, 246, 229)};
  // This zero-height column is the inner corner and stands in for j = 0. Its y of -0.01 is where
  // lids() brings both lids together at b = -1.
  white.add({0.03f * s, -0.01f, -0.01f, surface(0.03f)});
  for (int j = 1; j <= 20; ++j) {
    float b = step(j, 20);
    float x = eye_space.x(b);
    EyeSpace::Lids lids = eye_space.lids(b);
    white.add({x, lids.lower, lids.upper, surface(x)});
  }

  const Expression& e = eye_space.expression;
  // b grows outwards on both sides, so the glance is multiplied by s to turn both eyes the same
  // way: glance_x = 1 gives 0.245 for s = 1 and -0.375 for s = -1.
  float g = 0.31f * s * e.glance_x - 0.065f;
  float h = 0.019f * e.glance_y + 0.002f;
  struct Layer {
    Disc disc;
    Rgba colour;
  };
  // Ordered back to front: lift grows from 0.0015 to 0.006, so a disc lies in front of those it
  // overlaps. The highlight offsets carry s, which puts them on the same side in x in both eyes.
  const Layer layers[] = {
      {{g, h, 0.49f, 0.033f, 0.0015f}, from_bytes(38, 28, 50)},
      {{g, h - 0.003f, 0.39f, 0.027f, 0.003f}, unit(iris)},
      {{g, h + 0.006f, 0.26f, 0.023f, 0.0045f}, from_bytes(32, 28, 52)},
      {{g - 0.155f * s, h + 0.012f, 0.12f, 0.006f, 0.006f}, from_bytes(255, 255, 255)},
      {{g + 0.15f * s, h - 0.017f, 0.071f, 0.003f, 0.006f}, from_bytes(255, 239, 180)},
  };
  for (const Layer& layer : layers) {
    Strip disc{faces, layer.colour};
    for (int k = 0; k <= 16; ++k) disc.add(eye(eye_space, layer.disc, step(k, 16)));
  }

  // At 0.00385 this lies in front of the foremost discs, which eye() lifts by 0.55 · 0.006 =
  // 0.0033.
  Strip lower_lash{faces, from_bytes(97, 51, 66)};
  lower_lash.add({0.03f * s, -0.0125f, -0.01f, surface(0.03f) + 0.00385f});
  for (int k = 1; k <= 12; ++k) {
    float b = step(k, 12);
    float x = eye_space.x(b);
    float lid = eye_space.lower(b);
    lower_lash.add({x, lid - 0.0025f, lid, surface(x) + 0.00385f});
  }
}

// Lashes, brow and freckles of one side; the eye itself only while open.
void eye_area(Model& model, const Appearance& look, const EyeSpace& eye_space) {
  float s = eye_space.side;
  const Expression& e = eye_space.expression;
  // Every part here is flat quads, written in this order.
  detail::FlatFaces faces(model);
  // Below this the lids nearly meet, so white, iris and lower lash are left out; the upper lash is
  // drawn either way.
  if (e.open > 0.015f) open_eye(faces, eye_space, EYES[look.glow]);

  Rgba lash = from_bytes(38, 28, 50);
  Strip upper_lash{faces, lash};
  float corner = eye_space.upper(-1.0f);
  upper_lash.add({0.03f * s, corner - 0.002f, corner + 0.003f, surface(0.03f) + 0.0044f});
  for (int j = 1; j <= 20; ++j) {
    float b = step(j, 20);
    float x = eye_space.x(b);
    float lid = eye_space.upper(b);
    // Thicker towards the outer corner.
    upper_lash.add({x, lid - 0.002f, lid + 0.006f + 0.003f * b, surface(x) + 0.0044f});
  }

  Vec3 flick_root{0.12504f * s, eye_space.upper(0.76f) + 0.006f, surface(0.12504f) + 0.0044f};
  // The last corner is given twice, which collapses the quad into a triangle.
  faces.add(flick_root, {0.138f * s, -0.005f, surface(0.138f) + 0.0044f},
            {0.15042f * s, 0.013f, surface(0.15042f) + 0.0044f}, {0.15042f * s, 0.013f, surface(0.15042f) + 0.0044f},
            lash);

  Strip brow{faces, from_bytes(72, 37, 58)};
  for (int k = 0; k <= 14; ++k) {
    float b = step(k, 14);
    float x = eye_space.x(b);
    // Strain pivots the brow about b = 0.7: at strain 1 the inner end drops by 0.0272 and the
    // outer end rises by 0.0048. The smile term carries s, so it raises one brow and lowers the
    // other.
    float low = 0.054f + 0.012f * (1.0f - b * b) + 0.014f * e.lift + 0.016f * e.strain * (b - 0.7f) +
                0.004f * s * e.smile;
    brow.add({x, low, low + 0.009f - 0.005f * b, surface(x)});
  }

  struct Freckle {
    float x, y, radius;
  };
  constexpr Freckle freckles[] = {{0.103f, -0.047f, 0.0031f}, {0.119f, -0.054f, 0.0026f}, {0.13f, -0.043f, 0.0023f}};
  for (const Freckle& f : freckles) {
    Strip spot{faces, unit(FRECKLES[look.skin])};
    for (int k = 0; k <= 6; ++k) {
      float t = static_cast<float>(k) / 3.0f - 1.0f;
      float half = f.radius * std::sqrt(std::fmax(1.0f - t * t, 0.0f));
      // f.x must stay below 0.199 for the square root to be real. For x = 0.103 the depth at the
      // freckle's centre is about 0.175.
      float c = f.x / 0.199f;
      spot.add({s * (f.x + f.radius * t), f.y - half, f.y + half,
                0.193f * std::sqrt(1.0f - c * c) + 0.01f - 0.69f * f.radius * t});
    }
  }
}

void mouth(Model& model, const Appearance& look, const Expression& e) {
  // q moves the mouth corners against the middle, and v deepens the middle. With no lift the mouth
  // is 0.007 high there and 0.001 at the corners.
  float q = 0.014f * e.smile - 0.003f * e.strain;
  float v = 0.006f + 0.014f * e.lift;
  detail::FlatFaces faces(model);
  Strip lips{faces, look.skin < 5 ? from_bytes(101, 46, 56) : from_bytes(50, 25, 40)};
  for (int j = 0; j <= 16; ++j) {
    float span = step(j, 16);
    float x = 0.044f * span;
    float curve = q * span * span;
    lips.add({x, curve - 0.122f - v * (1.0f - span * span), curve - 0.121f, 0.192f - 2.4f * x * x});
  }
}

}  // namespace

EyeSpace::Lids EyeSpace::lids(float b) const {
  // c is 1 at mid-eye and 0 at the corners, so the lids meet there whatever the expression. At b =
  // 0, relaxed and fully open, they lie at -0.027 and 0.03. fmax keeps the base of pow from going
  // negative.
  float c = std::pow(std::fmax(1.0f - b * b, 0.0f), 0.76f);
  const Expression& e = expression;
  float lower = 0.004f * b - 0.006f - 0.021f * c;
  float upper_open = 0.004f * b - 0.006f + 0.036f * c + 0.007f * e.lift * c + e.strain * (0.009f * b - 0.009f) * c;
  return {lower, lower + e.open * (upper_open - lower)};
}

Column eye(const EyeSpace& space, const Disc& disc, float c) {
  // Columns reaching past an eye corner are squeezed onto it. The heights are then limited to the
  // lids, so a part hidden by a lid shrinks to zero height.
  float b = std::clamp(disc.centre_b + disc.half_width * c, -1.0f, 1.0f);
  float x = space.x(b);
  float hh = disc.half_height * std::sqrt(std::fmax(1.0f - c * c, 0.0f));
  EyeSpace::Lids lids = space.lids(b);
  float top = lids.upper, bottom = lids.lower;
  return {x, std::min(top, std::max(disc.centre_y - hh, bottom)), std::min(top, std::max(disc.centre_y + hh, bottom)),
          surface(x) + 0.55f * disc.lift};
}

void head(Model& model, const Appearance& look, const Expression& expression, Vec3 swing, const HairFrame& frame,
          float time) {
  Packed skin = SKIN[look.skin];
  model.shape({0, 0, 0}, SKULL, 32, skin);
  for (float s : {-1.0f, 1.0f}) {
    model.lock({{0.195f * s, -0.104f, 0.024f}, {0.218f * s, -0.044f, 0.024f}, {0.319f * s, 0.065f, 0.013f}},
               {0.036f * s, -0.016f, 0}, {0, 0, 0.034f}, skin);
    gem(model, {0.218f * s, -0.091f, 0.054f}, 0.02431f, 0.017f, STUD_GOLD);
    eye_area(model, look, EyeSpace{s, expression});
  }
  model.shape({0, -0.062f, 0.193f}, NOSE, 12, skin);
  mouth(model, look, expression);

  fitted_hair(model, look, swing, frame, time);

  // Style 3 wears the crown and style 4 nothing; other values get the hat.
  if (look.hat_style == 3) {
    crown(model, look);
  } else if (look.hat_style != 4) {
    // 0.179 above the head centre, 0.016 back, tilted back by 7.85°.
    model.joint({0, 0.179f, -0.016f}, {-0.06844644f, 0, 0, 0.9976548f}, [&](Model& m) { hat(m, look); });
  }
}

}  // namespace model::face
