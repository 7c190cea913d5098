// Assembling the wizard. The order of the steps fixes the order of the meshes.
#include <algorithm>
#include <cmath>

#include "accessories/wand.hpp"
#include "model/character.hpp"
#include "model/face.hpp"
#include "model/robe.hpp"

namespace model::character {

namespace {

using appearance::GLOWS;
using appearance::ROBES;
using appearance::SKIN;
using appearance::TRIM;

constexpr Packed TROUSERS = 0x353147;
constexpr Packed LEATHER = 0x553039;
constexpr Packed BOOT = 0x683A30;
constexpr Packed SOLE = 0x302336;
constexpr Packed POUCH = 0x9C5432;

// Points close together along the leg make steps: between 0.091 and 0.095 the radius jumps from
// 0.082 to 0.107. Adding or removing a point shifts the indices that the bands in legs() refer to.
constexpr ProfilePoint LEG[] = {{0.02f, 0.069f}, {0.091f, 0.082f}, {0.095f, 0.107f}, {0.132f, 0.11f},
                                {0.17f, 0.11f},  {0.24f, 0.103f},  {0.25f, 0.095f},  {0.45f, 0.091f},
                                {0.78f, 0.075f}, {0.8f, 0.085f},   {0.89f, 0.082f},  {0.91f, 0.071f},
                                {1.0f, 0.067f}};
constexpr ProfilePoint UPPER_ARM[] = {{0.0f, 0.095f},   {0.18f, 0.103f}, {0.51f, 0.101f}, {0.57f, 0.101f},
                                      {0.585f, 0.091f}, {0.95f, 0.08f},  {1.0f, 0.077f}};
// A bell sleeve that ends abruptly where the narrow leather cuff begins.
constexpr ProfilePoint FOREARM[] = {{0.0f, 0.077f},   {0.32f, 0.09f},   {0.55f, 0.103f}, {0.675f, 0.11f},
                                    {0.741f, 0.111f}, {0.743f, 0.061f}, {0.96f, 0.047f}, {1.0f, 0.041f}};

constexpr Section BOOT_SOLE[] = {{-0.114f, 0, 0, 0.056f}, {-0.114f, 0.086f, 0.155f, 0.056f},
                                 {-0.084f, 0.093f, 0.161f, 0.056f}};
constexpr Section BOOT_FOOT[] = {{-0.084f, 0.093f, 0.161f, 0.056f}, {-0.065f, 0.09f, 0.159f, 0.057f},
                                 {-0.027f, 0.084f, 0.143f, 0.05f},  {0.009f, 0.076f, 0.099f, 0.017f},
                                 {0.055f, 0.068f, 0.069f, 0},       {0.058f, 0, 0, 0}};
// WAIST, BELT and CHEST share their end rings, at y 0.028 and 0.134, so the body has no gaps.
// Change a shared ring in both tables.
constexpr Section WAIST[] = {{-0.085f, 0.23f, 0.18f, 0}, {0.028f, 0.211f, 0.166f, 0}};
constexpr Section BELT[] = {{0.028f, 0.211f, 0.166f, 0}, {0.028f, 0.238f, 0.195f, 0}, {0.075f, 0.228f, 0.185f, 0},
                            {0.134f, 0.211f, 0.168f, 0}, {0.134f, 0.192f, 0.145f, 0}};
constexpr Section CHEST[] = {{0.134f, 0.192f, 0.145f, 0}, {0.169f, 0.186f, 0.141f, 0}, {0.34f, 0.235f, 0.17f, 0.009f},
                             {0.455f, 0.264f, 0.161f, 0}, {0.496f, 0.259f, 0.133f, 0}, {0.564f, 0.104f, 0.09f, 0}};
constexpr Section COLLAR_BAND[] = {{0.402f, 0.401f, 0.217f, 0}, {0.423f, 0.398f, 0.215f, 0}};
constexpr Section MANTLE[] = {{0.423f, 0.398f, 0.215f, 0}, {0.471f, 0.38f, 0.206f, 0}, {0.551f, 0.341f, 0.176f, 0},
                              {0.583f, 0.254f, 0.143f, 0}, {0.589f, 0.16f, 0.125f, 0}};
// Starts on the last ring of MANTLE and turns down and inwards at the end. Its final radius of
// about 0.071 is smaller than the neck's 0.075 to 0.089, so the opening ends inside the neck.
constexpr Section MANTLE_EDGE[] = {{0.589f, 0.16f, 0.125f, 0}, {0.597f, 0.15f, 0.121f, 0}, {0.6f, 0.107f, 0.102f, 0},
                                   {0.591f, 0.071f, 0.072f, 0}};

struct Palette {
  Packed robe, dark, trim, skin, glow;
};

void shadow(Model& model) {
  constexpr Vec3 centre{0.032f, 0.02f, -0.025f};
  constexpr Rgba translucent{0.085f, 0.061f, 0.075f, 0.32f};
  auto rim = [&](int i) {
    float angle = TAU * static_cast<float>(i) / 12.0f;
    return centre + Vec3{0.414f * std::cos(angle), 0, 0.269f * std::sin(angle)};
  };
  // Repeating the centre as the last corner turns the quads into a fan of twelve triangles, 30
  // degrees apart. The colour goes to face() as it is, unlit, with its alpha of 0.32.
  for (int i = 0; i < 12; ++i) model.face(centre, rim(i), rim(i + 1), centre, translucent);
}

void legs(Model& model, const Palette& colours, const Skeleton& body) {
  // The ends are inclusive indices into LEG: points 0 to 1 are trousers, 2 to 3 leather, 4 trim
  // and so on. The last end, 12, is the last of the 13 points.
  const Band bands[] = {{1, TROUSERS}, {3, LEATHER}, {4, colours.trim}, {6, LEATHER},
                        {8, BOOT},     {11, LEATHER}, {12, BOOT}};
  for (int side : {0, 1}) {
    float s = side == 0 ? -1.0f : 1.0f;
    Vec3 knee = body.knees[side], ankle = body.ankles[side];
    // The thigh ends at radius 0.084, the same as the knee oval, which fills the bend and hides
    // the thinner start of the lower leg.
    model.limb(body.hips[side], knee, TROUSERS, 0.104f, 0.084f);
    model.oval(knee, {0.084f, 0.084f, 0.084f}, TROUSERS);
    model.sleeve(knee, ankle, LEG, bands);
    // The boot points along +z with its toe turned outwards.
    model.joint(ankle, about_y(0.107f * s), [&](Model& m) {
      m.shape({0, 0, 0}, BOOT_SOLE, 16, SOLE);
      m.shape({0, 0, 0}, BOOT_FOOT, 16, BOOT);
    });
  }
}

// Both arms; the first holds the wand, whose tip is returned.
Vec3 arms(Model& model, const Appearance& look, const Palette& colours, const Skeleton& body) {
  Vec3 tip{};
  // As in legs(), the ends must follow the profiles: 6 is the last point of UPPER_ARM and 7 the
  // last of FOREARM.
  const Band upper_bands[] = {{2, colours.dark}, {3, colours.trim}, {6, colours.robe}};
  const Band fore_bands[] = {{2, colours.robe}, {3, colours.dark}, {5, colours.trim}, {7, LEATHER}};
  for (int side : {0, 1}) {
    float s = side == 0 ? -1.0f : 1.0f;
    Vec3 shoulder = body.shoulders[side], elbow = body.elbows[side], hand = body.hands[side];
    model.oval(shoulder, {0.102f, 0.102f, 0.102f}, colours.dark);
    model.sleeve(shoulder, elbow, UPPER_ARM, upper_bands);
    model.oval(elbow, {0.079f, 0.079f, 0.079f}, colours.robe);
    // The sleeve stops 0.047 short of the hand's centre, measured back along the forearm, so its
    // end stays within the palm oval.
    Vec3 wrist = hand - 0.047f * normalise(hand - elbow);
    model.sleeve(elbow, wrist, FOREARM, fore_bands);

    model.oval(hand, {0.056f, 0.073f, 0.055f}, colours.skin);
    // Four fingers stacked 0.026 apart down the front of the palm; s mirrors them between the
    // hands.
    for (float dy : {0.038f, 0.012f, -0.014f, -0.040f})
      model.oval(hand + Vec3{-0.014f * s, dy, 0.037f}, {0.042f, 0.017f, 0.027f}, colours.skin);
    model.oval(hand + Vec3{-0.043f * s, 0.026f, 0.025f}, {0.028f, 0.048f, 0.027f}, colours.skin);

    // Side 0 must remain the wand hand, because the skeleton sets wand_origin and wand_turn for
    // that side alone. joint() passes on the builder's result, so the tip comes straight from
    // held_wand().
    if (side == 0) {
      tip = model.joint(body.wand_origin, body.wand_turn,
                        [&](Model& inner) { return accessories::held_wand(inner, {0, 0, 0}, look, 0.061f); });
    }
  }
  return tip;
}

// A leather band from the right shoulder to the left hip, bowing outwards in the middle.
void sash(Model& model) {
  // The same colour as LEATHER, written as an Rgba because face() takes one and adds no lighting.
  const Rgba leather{85.0f / 255.0f, 48.0f / 255.0f, 57.0f / 255.0f, 1.0f};
  constexpr Vec3 across{0.031f, 0.027f, 0};
  // Runs from (-0.159, 0.437, 0.16) to (0.18, 0.056, 0.17). The sine adds nothing at the ends and
  // 0.049 in the middle, where z reaches 0.214.
  auto centre = [](int k) {
    float s = static_cast<float>(k) / 10.0f;
    return Vec3{-0.159f, 0.437f, 0.16f} + s * Vec3{0.339f, -0.381f, 0.01f} + Vec3{0, 0, 0.049f * std::sin(PI * s)};
  };
  for (int k = 0; k < 10; ++k) {
    Vec3 here = centre(k), next = centre(k + 1);
    model.face(here - across, here + across, next + across, next - across, leather);
  }
}

void torso(Model& model, const Appearance& look, const Palette& colours) {
  // Positions are relative to the pelvis, since person() calls this inside the pelvis joint; the
  // whole upper body therefore follows torso_turn.
  constexpr Vec3 origin{0, 0, 0};
  model.shape(origin, WAIST, 24, colours.robe);
  model.shape(origin, BELT, 24, LEATHER);
  model.shape(origin, CHEST, 24, colours.robe);
  model.limb({0, 0.52f, 0}, {0, 0.66f, 0}, colours.skin, 0.089f, 0.075f);
  model.oval({0, 0.09f, 0.19f}, {0.064f, 0.047f, 0.018f}, colours.trim);
  gem(model, {0, 0.092f, 0.21f}, 0.04f, 0.028f, colours.dark);
  // Style 2 wears the sash and pouch in place of the two trim cords down the chest.
  if (look.robe_style == 2) {
    sash(model);
    model.oval({0.19f, 0.089f, 0.159f}, {0.086f, 0.078f, 0.064f}, POUCH);
    gem(model, {0.19f, 0.099f, 0.226f}, 0.0329f, 0.023f, colours.trim);
  } else {
    for (float s : {-1.0f, 1.0f})
      model.limb({0.133f * s, 0.439f, 0.174f}, {0.025f * s, 0.131f, 0.167f}, colours.trim, 0.013f, 0.012f);
  }
  model.shape(origin, COLLAR_BAND, 32, colours.trim);
  model.shape(origin, MANTLE, 32, colours.dark);
  model.shape(origin, MANTLE_EDGE, 32, colours.trim);
  for (float s : {-1.0f, 1.0f}) {
    model.limb({0.154f * s, 0.507f, 0.184f}, {0, 0.411f, 0.232f}, colours.trim, 0.008f, 0.009f);
    gem(model, {0.154f * s, 0.507f, 0.184f}, 0.03f, 0.021f, colours.trim);
  }
  gem(model, {0, 0.411f, 0.221f}, 0.0901f, 0.063f, colours.trim);
  // Centred 0.033 further forward than the larger trim gem, so its front shows through that
  // setting.
  gem(model, {0, 0.411f, 0.254f}, 0.0515f, 0.036f, colours.glow);
}

}  // namespace

Figure person(const Appearance& look, const Motion& motion, float time) {
  const Skeleton body = skeleton(motion, time);
  Packed robe = ROBES[look.robe];
  // The initialisers follow the field order of Palette. The trim depends on the robe's style, not
  // on its colour.
  Palette colours{robe, robe_dark(robe), TRIM[look.robe_style], SKIN[look.skin], GLOWS[look.glow]};

  Figure figure{{}, Model{}};
  Model& model = figure.model;
  model.meshes.reserve(16);  // the heaviest look needs 16
  // Must be set before the first primitive: vertices are placed with the current frame as they are
  // written, so a later change would not turn what is already there.
  model.rotation = about_y(motion.heading);

  shadow(model);
  legs(model, colours, body);
  figure.wand_tip = arms(model, look, colours, body);
  model.oval({body.sway, 0.866f, 0}, {0.219f, 0.127f, 0.152f}, TROUSERS);

  // Knees and ankles are passed as offsets from the pelvis, not as positions, and are not turned
  // by torso_turn.
  Hips hips{body.pelvis,
            {body.knees[0] - body.pelvis, body.knees[1] - body.pelvis},
            {body.ankles[0] - body.pelvis, body.ankles[1] - body.pelvis},
            body.torso_turn,
            wind(motion, time)};
  skirts(model, look, motion, hips);

  model.joint(body.pelvis, body.torso_turn, [&](Model& m) { torso(m, look, colours); });

  // Undoes the head's turn, bringing torso directions and positions into the head's frame, where
  // the hair is built. With no turns, the anchor is (0, -0.338, 0), the chest as seen from the
  // head.
  Quat from_head = conjugate(body.head_turn);
  face::HairFrame frame;
  frame.turn = from_head * body.torso_turn;
  frame.anchor = from_head * (body.chest - body.head_origin);
  frame.normal = from_head * Vec3{0, 1, 0};
  // The head's height above the pelvis at y 0.915, about 0.829 at rest. For a point p in the
  // head's frame, dot(normal, p) + offset is its height above the pelvis.
  frame.offset = body.head_origin.y - 0.915f;
  model.joint(body.head_origin, body.head_turn,
              [&](Model& m) { face::head(m, look, body.expression, hips.wind, frame, time); });
  return figure;
}

}  // namespace model::character
