// The head: the expression over time, the eyes, hats and the mouth, read back from the mesh.
#include <gtest/gtest.h>

#include "model/face.hpp"
#include "support.hpp"

namespace {

using namespace model;
using model::face::Expression;
using model::face::HairFrame;
using model_test::expect_near;
using model_test::vertex;
using model_test::vertex_count;

// Vertices of the head before the right eye: the skull (13 rings × 32), an ear lock (80) and
// the ear stud (two 5-sided pyramids, 10 quads each).
constexpr std::size_t BEFORE_EYE = 13 * 32 + 80 + 2 * 10 * 4;
constexpr std::size_t EYE_WHITE = 20 * 4;

Model build_head(const appearance::Appearance& look, const Expression& e) {
  Model m;
  face::head(m, look, e, {0, 0, 0}, HairFrame{}, 0);
  return m;
}

Expression resting() { return Expression{}; }  // open, no glance, no smile

TEST(FaceExpression, OverTime) {
  struct Case {
    float time, strain, lift;
    float glance_x, glance_y, open, smile;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 1, 0.64f},
      {0, 0.5f, 0, 0, 0, 1, 0.32f},
      {0, 0, 0.25f, 0, 0, 1, 0.48f},
      {14.966f, 0, 0, 0, 0, 0, 0.89177f},           // mid-blink
      {14.966f + 17, 0, 0, 0, 0, 0, 0.32746f},      // the next blink cycle
      {1.47f, 0.5f, 0, -0.195f, 0.055f, 1, 0.46920f},  // halfway into the first glance
  };
  for (const Case& c : cases) {
    Expression e(c.time, c.strain, c.lift);
    EXPECT_NEAR(e.glance_x, c.glance_x, 1e-4f) << c.time;
    EXPECT_NEAR(e.glance_y, c.glance_y, 1e-4f) << c.time;
    EXPECT_NEAR(e.open, c.open, 1e-4f) << c.time;
    EXPECT_EQ(e.strain, c.strain);
    EXPECT_NEAR(e.smile, c.smile, 1e-4f) << c.time;
    EXPECT_EQ(e.lift, c.lift);
  }
}

TEST(FaceEyes, WhiteAndIrisRimOfTheRightEye) {
  Model m = build_head({}, resting());
  // First quad of the eye white: from the inner corner to B = −0.9.
  expect_near(vertex(m, BEFORE_EYE + 0), {-0.03f, -0.01f, 0.204793f}, 1e-5f, "corner low");
  expect_near(vertex(m, BEFORE_EYE + 3), {-0.03f, -0.01f, 0.204793f}, 1e-5f, "corner high");
  expect_near(vertex(m, BEFORE_EYE + 1), {-0.0354f, -0.0155f, 0.20392f}, 1e-4f, "far edge low");
  expect_near(vertex(m, BEFORE_EYE + 2), {-0.0354f, 0.0006f, 0.20392f}, 1e-4f, "far edge high");
  // The iris rim disc follows: 16 quads from x = −0.054 out to x = −0.1069.
  std::size_t rim = BEFORE_EYE + EYE_WHITE;
  EXPECT_NEAR(vertex(m, rim).x, -0.0540f, 1e-4f);
  EXPECT_NEAR(vertex(m, rim + 15 * 4 + 1).x, -0.1069f, 1e-4f);
}

TEST(FaceEyes, DiscsAreClippedByTheLids) {
  face::EyeSpace right{-1, resting()};
  const face::Disc pupil{-0.065f, 0.008f, 0.26f, 0.023f, 0.0045f};
  for (int k = 0; k <= 16; ++k) {
    float c = static_cast<float>(k) / 8 - 1;
    face::Column column = face::eye(right, pupil, c);
    float b = (column.x / -1 - 0.084f) / 0.054f;
    EXPECT_GE(column.y_low, right.lower(b) - 1e-6f);
    EXPECT_LE(column.y_high, right.upper(b) + 1e-6f);
    EXPECT_LE(column.y_low, column.y_high);
  }
  face::Column first = face::eye(right, pupil, -1);
  EXPECT_EQ(first.y_low, first.y_high);  // the disc closes at its ends
}

TEST(FaceEyes, ClosedEyeKeepsOnlyTheLashes) {
  Expression closed = resting();
  closed.open = 0;
  Model open_head = build_head({}, resting()), closed_head = build_head({}, closed);
  // Per eye: the white (20 quads), five discs (16 each) and the lower lash line (12).
  EXPECT_EQ(vertex_count(open_head) - vertex_count(closed_head), 2u * (20 + 5 * 16 + 12) * 4);
  // The lash flick follows the upper lash line; its root drops to the lower lid.
  std::size_t flick = BEFORE_EYE + 20 * 4;
  EXPECT_NEAR(vertex(closed_head, flick).y, -0.0078686f, 1e-5f);
  EXPECT_NEAR(vertex(open_head, flick + (20 + 5 * 16 + 12) * 4).y, 0.0217405f, 1e-5f);
}

TEST(FaceHats, BentConeTipFlopsLeftForOneLookOnly) {
  // Shared brim (4 + 3 + 5 + 3 rings) and the bent cone (6 rings), all 32 around.
  constexpr std::size_t tip_lock = (4 + 3 + 5 + 3 + 6) * 32;
  constexpr std::size_t tip_end = tip_lock + 7;  // column 0, last ring: the curve's end point
  const appearance::Appearance special{2, 1, 3, 1, 2, 0, 2, 0, 1};
  appearance::Appearance almost = special;
  almost.glow = 2;
  struct Case {
    appearance::Appearance look;
    float x;
  };
  const Case cases[] = {{special, 0.414f}, {{}, -0.414f}, {almost, -0.414f}};
  for (const Case& c : cases) {
    Model m;
    face::hat(m, c.look);
    expect_near(vertex(m, tip_end), {c.x, 0.52f, -0.115f}, 1e-5f);
  }
}

TEST(FaceHats, CrownIsBuiltUntiltedInTheHeadFrame) {
  appearance::Appearance bare, crowned;
  bare.hat_style = 4;
  crowned.hat_style = 3;
  Model without = build_head(bare, resting()), with = build_head(crowned, resting());
  // 3 lathes (2 + 2 + 3 rings of 32), 10 four-sided spikes (8 quads) and 20 gem halves (10).
  EXPECT_EQ(vertex_count(with) - vertex_count(without), (7u * 32 + 10 * 8 * 4 + 20 * 10 * 4));
  expect_near(vertex(with, vertex_count(without)), {0, 0.117f, 0.261f}, 1e-6f);
}

TEST(FaceMouth, ColourFollowsSkinTone) {
  const Bytes lighter = to_bytes(from_bytes(101, 46, 56)), darker = to_bytes(from_bytes(50, 25, 40));
  auto has = [](const Model& m, const Bytes& colour) {
    for (const auto& mesh : m.meshes)
      for (const auto& v : mesh.vertices)
        if (v.colour[0] == colour[0] && v.colour[1] == colour[1] && v.colour[2] == colour[2]) return true;
    return false;
  };
  for (std::size_t skin = 0; skin < 8; ++skin) {
    appearance::Appearance look;
    look.skin = skin;
    Model m = build_head(look, resting());
    EXPECT_EQ(has(m, lighter), skin < 5) << skin;
    EXPECT_EQ(has(m, darker), skin >= 5) << skin;
  }
}

}  // namespace
