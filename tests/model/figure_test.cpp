// The whole figure: key points at rest, the robe's cloth, symmetry and mesh invariants.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "model/character.hpp"
#include "support.hpp"

namespace {

using namespace model;
using namespace model::character;
using model_test::expect_near;

// Pins the built figure to known numbers and to rules that hold for many looks. `skeleton` turns a
// motion and a time into joints, `hips_of` repacks some of them for the cloth functions, and
// `person` gives the finished figure with its wand tip. The tests probe each of these stages:
// joints, then points and quads of the skirt and cape, then whole meshes. The tolerance here is
// half a unit in the third decimal, which leaves room for rounding in the written key points.
constexpr float THREE_DECIMALS = 5e-4f;

// Knees and ankles become offsets from the pelvis, while the pelvis itself stays a position. Index
// 0 is the right side and 1 the left. The wind comes from `motion` and `time`, not from the
// skeleton, so pass the values the skeleton was built with if the two should agree.
Hips hips_of(const Skeleton& body, const Motion& motion, float time) {
  return {body.pelvis,
          {body.knees[0] - body.pelvis, body.knees[1] - body.pelvis},
          {body.ankles[0] - body.pelvis, body.ankles[1] - body.pelvis},
          body.torso_turn,
          wind(motion, time)};
}

// The right side has negative x. The default motion is already a slight stride: the ankles stand
// at z = −0.036 and 0.036, so the knees differ as well.
TEST(FigureBody, KeyPointsAtRest) {
  const Skeleton body = skeleton(Motion{}, 0);
  struct Case {
    const char* name;
    Vec3 actual, expected;
  };
  const Case cases[] = {
      {"right hip", body.hips[0], {-0.111f, 0.855f, 0}},
      {"left hip", body.hips[1], {0.111f, 0.855f, 0}},
      {"right knee", body.knees[0], {-0.1403f, 0.4772f, 0.1432f}},
      {"left knee", body.knees[1], {0.1399f, 0.4928f, 0.1792f}},
      {"right ankle", body.ankles[0], {-0.138f, 0.114f, -0.036f}},
      {"left ankle", body.ankles[1], {0.138f, 0.114f, 0.036f}},
      {"right shoulder", body.shoulders[0], {-0.238f, 1.406f, 0}},
      {"left shoulder", body.shoulders[1], {0.238f, 1.406f, 0}},
      {"right elbow", body.elbows[0], {-0.4176f, 1.1481f, -0.0095f}},
      {"left elbow", body.elbows[1], {0.408f, 1.119f, -0.0305f}},
      {"right hand", body.hands[0], {-0.4475f, 1.0533f, 0.2806f}},
      {"left hand", body.hands[1], {0.438f, 0.834f, 0.057f}},
      {"wand frame", body.wand_origin, {-0.4497f, 1.0462f, 0.3024f}},
      {"head frame", body.head_origin, {0, 1.744f, 0}},
  };
  for (const Case& c : cases) expect_near(c.actual, c.expected, THREE_DECIMALS, c.name);
}

TEST(FigureBody, WandTipFollowsTheHandAndTheHeading) {
  const Skeleton body = skeleton(Motion{}, 0);
  Vec3 tip = person({}, Motion{}, 0).wand_tip;
  expect_near(tip, body.wand_origin + Vec3{-0.35f, 0.485f, 0.39f}, 1e-5f);
  Motion turned;
  turned.heading = 1.2f;
  // The tip comes back already turned about the vertical axis through the origin, so the model's
  // rotation must not be applied to it a second time.
  expect_near(person({}, turned, 0).wand_tip, about_y(1.2f) * tip, 1e-5f);
}

TEST(FigureBody, MirrorSymmetricAtRestButForTheWandArmAndKnees) {
  const Motion rest;
  const Skeleton body = skeleton(rest, 0);
  auto mirrored = [](Vec3 v) { return Vec3{-v.x, v.y, v.z}; };
  expect_near(body.hips[1], mirrored(body.hips[0]), 1e-6f, "hips");
  expect_near(body.shoulders[1], mirrored(body.shoulders[0]), 1e-6f, "shoulders");
  // The stride gives the ankles opposite z, so the plain mirror used for hips and shoulders would
  // fail here.
  expect_near(body.ankles[1], Vec3{-body.ankles[0].x, body.ankles[0].y, -body.ankles[0].z}, 1e-6f, "ankles");
  EXPECT_EQ(body.head_origin.x, 0.0f);
  EXPECT_EQ(body.chest.x, 0.0f);

  // `a` runs across the cape with 0 in the middle, so `a` and `-a` must mirror each other at every
  // height `b` tried.
  const Hips hips = hips_of(body, rest, 0);
  for (float a : {0.1f, 0.35f, 0.8f, 1.0f})
    for (float b : {0.0f, 0.3f, 0.7f, 1.0f})
      expect_near(cape_point({}, rest, hips, a, b), mirrored(cape_point({}, rest, hips, -a, b)), 1e-6f, "cape");
}

// With the ends d apart and bones of 0.405, the joint lies at the midpoint, pushed sideways by
// sqrt(0.405² − (d/2)²). For d = 0.6 that is sqrt(0.164025 − 0.09) = 0.27207. At d = 0.81 the root
// would be 0 and the limb dead straight, so a second form takes over before that.
TEST(FigureBody, StretchedLimbKeepsABend) {
  struct Case {
    Vec3 end;
    Vec3 expected;
  };
  const Case cases[] = {
      {{0, -0.6f, 0}, {0, -0.3f, 0.27207f}},  // within reach: the plain solution
      {{0, -0.81f, 0}, {0, -0.405f, 0.049542f}},  // at full length it still bends
      {{0, -2, 0}, {0, -1, 0.02f}},               // far beyond it: the least bend
  };
  // The hint direction `{0, 0.3, 1}` is not square to the limb, yet the expected joints stay at
  // half height: only the part of the hint across the limb counts.
  for (const Case& c : cases) expect_near(joint({0, 0, 0}, c.end, {0, 0.3f, 1}, 0.405f), c.expected, 1e-5f);
  // The two forms meet without a jump.
  float seam = std::sqrt(0.405f * 0.405f - 0.0094f) * 2;
  // The forms change over where the squared bend is 0.0094, at d ≈ 0.786. These two spans lie
  // 0.00001 to either side, so a mismatch would show as a step in z.
  float below = joint({0, 0, 0}, {0, -(seam - 1e-5f), 0}, {0, 0, 1}, 0.405f).z;
  float above = joint({0, 0, 0}, {0, -(seam + 1e-5f), 0}, {0, 0, 1}, 0.405f).z;
  EXPECT_NEAR(below, above, 1e-4f);
}

TEST(FigureRobe, FirstSkirtAndCapeQuadsAtRest) {
  const Motion rest;
  const Skeleton body = skeleton(rest, 0);
  Model m;
  skirts(m, {}, rest, hips_of(body, rest, 0));
  const Vec3 skirt_corners[] = {
      {0.0633f, 0.943f, 0.1818f}, {0.1018f, 0.943f, 0.1696f}, {0.1228f, 0.9154f, 0.1992f}, {0.0838f, 0.9164f, 0.2159f}};
  // Vertices are stored four to a quad, so the first four are one quad: two corners on the top
  // edge, then two on the row below.
  for (std::size_t n = 0; n < 4; ++n) expect_near(model_test::vertex(m, n), skirt_corners[n], THREE_DECIMALS, "skirt");
  // The expected bytes drop the fraction: 0.1912 × 255 = 48.76 is stored as 48, where rounding
  // would give 49.
  const auto& colour = m.meshes[0].vertices[0].colour;  // (0.1912, 0.1287, 0.3492)
  EXPECT_EQ(colour[0], 48);
  EXPECT_EQ(colour[1], 32);
  EXPECT_EQ(colour[2], 89);
  EXPECT_EQ(colour[3], 255);
  // The cape follows the skirt's 32 × 8 quads.
  expect_near(model_test::vertex(m, 32 * 8 * 4), {-0.215f, 1.354f, -0.144f}, THREE_DECIMALS, "cape");

  // The whole figure has the same cloth.
  Figure figure = person({}, rest, 0);
  // Searched by position, so the test doesn't depend on where `person` puts the skirt among its
  // meshes. The match is exact: both routes must arrive at the very same floats.
  bool found = false;
  for (const auto& mesh : figure.model.meshes)
    for (const auto& v : mesh.vertices)
      found = found || model_test::position(v) == model_test::vertex(m, 0);
  EXPECT_TRUE(found);
}

TEST(FigureRobe, StylesChangeLengthAndGems) {
  const Motion rest;
  // Hips don't depend on the look, so one set serves all the styles and any difference comes from
  // the robe alone.
  const Hips hips = hips_of(skeleton(rest, 0), rest, 0);
  appearance::Appearance longer, gems;
  longer.robe_style = 1;
  gems.robe_style = 3;
  // The back of the hem (a = 0) drops by the difference in length.
  EXPECT_NEAR(skirt_point({}, rest, hips, 0, 1).y - skirt_point(longer, rest, hips, 0, 1).y, 0.222f, 1e-5f);
  Model plain_skirt, gem_skirt;
  skirts(plain_skirt, {}, rest, hips);
  skirts(gem_skirt, gems, rest, hips);
  // 16 double pyramids of 20 quads.
  EXPECT_EQ(model_test::vertex_count(gem_skirt) - model_test::vertex_count(plain_skirt), 16u * 20 * 4);
}

TEST(FigureRobe, LeanTurnsOnlyTheUpperSkirt) {
  Motion rest, leaning;
  leaning.lean = 0.8f;
  // Both sides of each comparison use the resting hips, leaving the lean passed to `skirt_point`
  // as the only change. The waist (b = 0) has to move and the hem (b = 1) has to stay.
  const Hips hips = hips_of(skeleton(rest, 0), rest, 0);
  for (float a : {-0.7f, 0.2f, 0.9f}) {
    EXPECT_GT(length(skirt_point({}, leaning, hips, a, 0) - skirt_point({}, rest, hips, a, 0)), 1e-3f);
    expect_near(skirt_point({}, leaning, hips, a, 1), skirt_point({}, rest, hips, a, 1), 1e-6f, "hem");
  }
}

TEST(FigureRobe, CapeNeverPassesThroughTheBack) {
  Motion windy;
  windy.sway = {0, 0, 0.9f};  // blowing forwards
  const Hips hips = hips_of(skeleton(windy, 0), windy, 0);
  for (float a = -1; a <= 1; a += 0.25f) {
    for (float b = 0; b <= 1; b += 0.125f) {
      // The furthest forward the cape may reach, relative to the pelvis. The 0.3 allowance fades
      // out by b = 0.5: in the middle (a = 0) the limit goes from 0.06 at the top to −0.368
      // halfway down.
      float back = 0.095f * a * a - 0.256f * b - 0.24f + 0.3f * (1 - smoothstep(2 * b));
      EXPECT_LE(cape_point({}, windy, hips, a, b).z - hips.pelvis.z, back + 1e-6f) << a << "," << b;
    }
  }
}

TEST(FigureBody, SameInputsSameMeshes) {
  Motion motion;
  motion.heading = 0.4f;
  motion.lean = -0.3f;
  motion.sway = {0.02f, -0.01f, 0.03f};
  Figure a = person({3, 2, 4, 2, 5, 1, 6, 4, 5}, motion, 12.5f);
  Figure b = person({3, 2, 4, 2, 5, 1, 6, 4, 5}, motion, 12.5f);
  ASSERT_EQ(a.model.meshes.size(), b.model.meshes.size());
  for (std::size_t i = 0; i < a.model.meshes.size(); ++i) {
    const auto &x = a.model.meshes[i], &y = b.model.meshes[i];
    // The sizes must match before `memcmp`, which reads the same number of bytes from both
    // buffers.
    ASSERT_EQ(x.vertices.size(), y.vertices.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and −0.0 would count as different.
    EXPECT_EQ(std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(gfx::Vertex)), 0);
    EXPECT_EQ(x.indices, y.indices);
  }
}

// Runs 6 × 4 × 5 × 5 = 600 looks. A new style needs its loop bound raised here, or it goes
// untested.
TEST(FigureBody, EveryLookGivesWellFormedMeshes) {
  Motion motion;
  motion.heading = 2.5f;
  motion.lean = 0.6f;
  motion.sway = {0.05f, -0.04f, 0.02f};
  for (std::size_t hair = 0; hair < 6; ++hair)
    for (std::size_t robe_style = 0; robe_style < 4; ++robe_style)
      for (std::size_t hat = 0; hat < 5; ++hat)
        for (std::size_t wand = 0; wand < 5; ++wand) {
          // Colours vary along with the styles.
          appearance::Appearance look{hair,       hair, (hat + wand) % 8, robe_style, (hair + hat) % 8,
                                      hat,        wand, wand,             hat};
          Figure figure = person(look, motion, 3.7f);
          ASSERT_FALSE(figure.model.meshes.empty());
          for (const auto& mesh : figure.model.meshes) {
            // Each mesh must keep within the index limit, hold whole triangles and refer only to
            // its own vertices.
            ASSERT_LE(mesh.indices.size(), MESH_INDICES);
            ASSERT_EQ(mesh.indices.size() % 3, 0u);
            for (auto index : mesh.indices) ASSERT_LT(index, mesh.vertices.size());
            for (const auto& v : mesh.vertices)
              for (float p : v.position) ASSERT_TRUE(std::isfinite(p));
          }
          // Only the heading goes into the model's rotation; the lean and sway set above must not
          // show up there.
          EXPECT_EQ(figure.model.rotation, about_y(2.5f));
          EXPECT_EQ(figure.model.origin, Vec3{});
        }
}

}  // namespace
