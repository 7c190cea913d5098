#pragma once
// The whole wizard: shadow, legs and boots, arms with bell sleeves and hands, pelvis, skirt and
// cape, torso with belt, collar and amulet, the wand in the right hand, and the head.
#include <array>

#include "animation/motion.hpp"
#include "appearance/appearance.hpp"
#include "model/face.hpp"
#include "model/model.hpp"

namespace model::character {

using animation::Motion;
using appearance::Appearance;

struct Figure {
  Vec3 wand_tip;  // model coordinates, where the magic lights go
  Model model;
};

// Builds the figure for this look, motion and time (seconds since start). Of the motion it reads
// `heading`, `lean` and `sway`. Stateless.
Figure person(const Appearance& look, const Motion& motion, float time);

// The figure's key points and frames for one moment, in the figure's own frame (before the
// heading turns it). Paired points are for side −1 (the wand side), then +1.
struct Skeleton {
  float sway;        // hip sway m
  float breath;      // b
  Vec3 pelvis;       // P
  Quat torso_turn;   // T
  Vec3 chest;        // K
  std::array<Vec3, 2> hips, knees, ankles, shoulders, elbows, hands;
  Vec3 wand_origin;  // the wand's joint in the hand
  Quat wand_turn;
  face::Expression expression;
  Vec3 head_origin;
  Quat head_turn;
};

Skeleton skeleton(const Motion& motion, float time);

// The middle joint of a two-segment limb with both segments `length` long, bent towards `bend`.
// A limb stretched beyond its length keeps a small bend.
Vec3 joint(Vec3 start, Vec3 end, Vec3 bend, float length);

// What the robe skirt and cape need from the body at the moment they are built.
struct Hips {
  Vec3 pelvis;                 // P
  std::array<Vec3, 2> knee;    // knee − P, for side −1 then +1
  std::array<Vec3, 2> ankle;   // ankle − P
  Quat torso_turn;             // T
  Vec3 wind;                   // w
};

// The skirt (with robe style 3's gems), the cape, the back bow and its knot.
void skirts(Model& model, const Appearance& look, const Motion& motion, const Hips& hips);

// Surface points, in figure coordinates, for a (−1 … 1 across) and b (0 top … 1 hem).
Vec3 skirt_point(const Appearance& look, const Motion& motion, const Hips& hips, float a, float b);
Vec3 cape_point(const Appearance& look, const Motion& motion, const Hips& hips, float a, float b);

// The wind on the robe and hair: the sway springs plus two slow idle ripples.
Vec3 wind(const Motion& motion, float time);

}  // namespace model::character
