#pragma once
// The wizard's head: skull, ears, animated eyes, brows, freckles, nose, mouth, hair and hats,
// all in the head's own frame (y up, face towards +z, skull centred on the origin).
#include <cmath>

#include "appearance/appearance.hpp"
#include "model/model.hpp"

namespace model::face {

using appearance::Appearance;

// The face's animation values for one moment.
struct Expression {
  float glance_x = 0;  // about −0.8 … 0.8
  float glance_y = 0;  // about −0.5 … 0.25
  float open = 1;      // eyelids: 0 closed … 1 open
  float strain = 0;    // lowers the inner brows and the upper lids
  float smile = 0;     // mouth-corner lift, 0 … 0.96
  float lift = 0;      // raises brows and upper lids, opens the mouth

  Expression() = default;
  // Blinks on a 17-second cycle, glances on an 11.7-second cycle, a slow smile.
  Expression(float time, float strain, float lift);
};

// The body's frame seen from the head, for fitting the hair to shoulders and chest.
struct HairFrame {
  Quat turn{};         // body rotation relative to the head
  Vec3 anchor{};       // the point between the shoulders, head coordinates
  float drape = 0;
  float drape_height = 0;
  Vec3 normal{0, 1, 0};  // plane of the drape push
  float offset = 0;
};

// Depth of the face surface at x: the front of the skull at height 0, plus 0.002.
inline float surface(float x) {
  float r = x / 0.205f;
  return 0.205f * std::sqrt(std::fmax(1.0f - r * r, 0.0f)) + 0.002f;
}

// One cross-section of a strip of quads drawn on the face.
struct Column {
  float x, y_low, y_high, z;
};

// The eye of one side in its parameter B: −1 at the inner corner, +1 at the outer one.
struct EyeSpace {
  float side;  // −1 right, +1 left
  Expression expression;

  struct Lids {
    float lower, upper;  // the upper lid at the current opening
  };

  float x(float b) const { return side * (0.084f + 0.054f * b); }
  Lids lids(float b) const;
  float lower(float b) const { return lids(b).lower; }
  float upper(float b) const { return lids(b).upper; }
};

// A disc of the eye (iris, pupil, highlight...) clipped by both lids.
struct Disc {
  float centre_b, centre_y, half_width, half_height, lift;
};

// The disc's column at parameter c in −1…1 (c = −1 is its first column).
Column eye(const EyeSpace& space, const Disc& disc, float c);

// The whole head, hair and hat included.
void head(Model& model, const Appearance& look, const Expression& expression, Vec3 swing, const HairFrame& frame,
          float time);

// Hats 0–2, in the hat's own frame (the head places it with a tilted joint).
void hat(Model& model, const Appearance& look);

// Hat 3, the crown, built straight in the head frame.
void crown(Model& model, const Appearance& look);

// A hair lock as the hair builder passes it to `lock`.
struct LockShape {
  Curve curve;
  Vec3 width, depth;
  Packed colour;
};

// Back lock i (−5 … 5) of the fan at the back of the head.
LockShape back_lock(const Appearance& look, Vec3 swing, int i, float time);
// The side lock in front of the ear of side s (−1 right, +1 left).
LockShape side_lock(const Appearance& look, Vec3 swing, float s, float time);

// One layer of hair (0 back, 1 front); style 5 has none.
void hair(Model& model, const Appearance& look, Vec3 swing, int layer, float time);

// Both layers of hair, back then front, each bent into place with fit_hair; nothing for style 5.
void fitted_hair(Model& model, const Appearance& look, Vec3 swing, const HairFrame& frame, float time);

// Bends a hair point (head frame) out of the hat, the shoulders and the chest.
Vec3 fit_hair(Vec3 p, const Appearance& look, int layer, const HairFrame& frame);

}  // namespace model::face
