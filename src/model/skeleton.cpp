// Where the figure's joints are at a given moment: hips, knees, ankles, shoulders, elbows,
// hands, the wand grip and the head, with the soft limits that keep limbs clear of the body.
#include <algorithm>
#include <cmath>

#include "model/character.hpp"

namespace model::character {

namespace {

// A soft lower limit: values well above `floor + margin` pass unchanged, lower ones bend
// smoothly towards the floor instead of crossing it.
float soft_floor(float value, float floor, float margin) {
  if (value - floor >= margin) return value;
  float over = std::max(value - floor + margin, 0.0f);
  return over * over / (4.0f * margin) + floor;
}

void place_leg(Skeleton& body, int side) {
  float s = side == 0 ? -1.0f : 1.0f;
  Vec3 hip{body.sway + 0.111f * s, 0.855f, 0};
  Vec3 ankle{0.138f * s, 0.114f, 0.036f * s};
  Vec3 knee = joint(hip, ankle, {0.09f * s, 0, 1}, 0.405f);
  // The knee stays at least about 0.177 below the pelvis and 0.129 out from the middle.
  knee.y = 0.915f - soft_floor(0.915f - knee.y, 0.177f, 0.04f);
  float q = s * knee.x - 0.129f;
  if (q < 0.019f) {
    float over = std::max(q + 0.019f, 0.0f);
    knee.x = s * (0.129f + over * over / 0.076f);
  }
  body.hips[side] = hip;
  body.knees[side] = knee;
  body.ankles[side] = ankle;
}

void place_arm(Skeleton& body, int side) {
  float s = side == 0 ? -1.0f : 1.0f;
  bool wand_arm = side == 0;
  float b = body.breath, m = body.sway;
  Vec3 shoulder = body.chest + body.torso_turn * Vec3{0.238f * s, 0, 0};
  Vec3 hand = shoulder + Vec3{s * (0.129f + 0.016f * b), -0.572f, 0.057f + 0.025f * b};
  if (wand_arm) {
    Vec3 raised{shoulder.x - 0.215f, shoulder.y - 0.317f + 0.026f * b, shoulder.z + 0.317f};
    hand = Vec3{hand.x + 0.86f * (raised.x - hand.x), hand.y + 0.86f * (raised.y - hand.y),
                hand.z + 0.86f * (raised.z - hand.z)};
  }
  // Keep the hand clear of the body.
  float g = smoothstep((0.029f - hand.z) / 0.245f);
  float n = smoothstep((hand.z - 0.15f) / 0.37f);
  float c = 0.438f + 0.06f * g - s * (hand.x - m);
  if (c < 0.036f) {
    float over = std::max(c + 0.036f, 0.0f);
    c = over * over / 0.144f;
  }
  hand.x = hand.x + (1.0f - n) * s * c;
  // The wand hand never comes closer than about 0.19 to the shoulder's x.
  if (wand_arm) hand.x = shoulder.x - soft_floor(shoulder.x - hand.x, 0.19f, 0.03f);

  Vec3 elbow = joint(shoulder, hand, {0.54f * s, -0.7f, -1.22f}, 0.308f);
  float e = std::max(s * shoulder.x + 0.154f + 0.041f * g, 0.408f + 0.074f * g + s * m);
  float h = e - s * elbow.x;
  if (h < 0.042f) {
    float over = std::max(h + 0.042f, 0.0f);
    h = over * over / 0.168f;
  }
  elbow.x = elbow.x + s * h;

  body.shoulders[side] = shoulder;
  body.elbows[side] = elbow;
  body.hands[side] = hand;
  if (wand_arm) {
    body.wand_origin = hand + 0.023f * normalise(hand - elbow);
    body.wand_turn = about_x(0.061f * b);
  }
}

}  // namespace

Vec3 joint(Vec3 start, Vec3 end, Vec3 bend, float length) {
  Vec3 u = normalise(end - start);
  Vec3 d = normalise(bend - u * dot(bend, u));
  Vec3 span = end - start;
  float h2 = length * length - dot(span, span) / 4.0f;
  float offset;
  if (h2 - 0.0004f >= 0.009f) {
    offset = std::sqrt(h2);
  } else {
    // Joins the first formula without a jump and keeps a bend when stretched too far.
    float soft = std::max(h2 - 0.0004f + 0.009f, 0.0f);
    offset = std::sqrt(soft * soft / 0.036f + 0.0004f);
  }
  return (start + end) * 0.5f + d * offset;
}

Vec3 wind(const Motion& motion, float time) {
  return {motion.sway[0] + 0.032f * std::sin(2.41f * time), motion.sway[1],
          motion.sway[2] - 0.023f * std::cos(2.83f * time)};
}

Skeleton skeleton(const Motion& motion, float time) {
  const float t = time;
  Skeleton body{};
  body.sway = 0.014f * std::sin(1.26f * t);
  body.breath = std::sin(2.54f * t);
  body.pelvis = {body.sway, 0.915f, 0};
  body.torso_turn = about_z(-0.72f * body.sway) * about_y(0.06f * motion.lean);
  body.chest = body.pelvis + body.torso_turn * Vec3{0, 0.491f + 0.009f * body.breath, 0};
  for (int side : {0, 1}) place_leg(body, side);
  for (int side : {0, 1}) place_arm(body, side);

  body.expression = face::Expression(t, 0, 0);
  const face::Expression& e = body.expression;
  body.head_origin = body.chest + body.torso_turn * Vec3{0, 0.193f, 0} + Vec3{0, 0.145f, 0};
  body.head_turn = about_y(0.121f * e.glance_x + 0.07f * std::sin(0.93f * t) + 0.265f * motion.lean) *
                   about_x(-0.066f * e.glance_y + 0.021f * body.breath) * about_z(0.038f * std::sin(1.52f * t));
  return body;
}

}  // namespace model::character
