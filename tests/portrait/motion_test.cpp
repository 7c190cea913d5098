// Easing the figure towards the facing the player asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "animation/motion.hpp"

namespace {

using animation::Motion;

constexpr float tau = 6.2831855f;
constexpr float pi = 3.1415927f;

// A figure already turned to `heading` and at rest.
Motion settled_at(float heading) {
  Motion motion;
  motion.advance(heading, 1.0f / 60);
  motion.heading = heading;
  return motion;
}

TEST(Motion, FirstAdvanceFacesTheTargetWithNoMotion) {
  Motion motion;
  motion.lean = 0.7f;  // whatever was there before is dropped
  motion.sway = {0.2f, 0.1f, -0.3f};
  motion.sway_speed = {1, 2, 3};
  motion.advance(-0.24f, 1.0f / 60);
  EXPECT_TRUE(motion.started);
  EXPECT_EQ(motion.heading, -0.24f);  // not wrapped yet
  EXPECT_EQ(motion.lean, 0);
  EXPECT_EQ(motion.sway, (std::array<float, 3>{}));
  EXPECT_EQ(motion.sway_speed, (std::array<float, 3>{}));
  EXPECT_EQ(motion.position, (std::array<float, 3>{}));

  // Asked for the same facing again it stays still, now wrapped into [0, 2pi).
  motion.advance(-0.24f, 1.0f / 60);
  EXPECT_NEAR(motion.heading, tau - 0.24f, 1e-5f);
  EXPECT_NEAR(motion.lean, 0, 1e-6f);
  EXPECT_NEAR(motion.sway[0], 0, 1e-6f);
}

TEST(Motion, FigureFarFromItsLastPlaceStartsAfresh) {
  Motion motion = settled_at(1.0f);
  motion.lean = 0.5f;
  motion.position = {2.5f, 0, 0};
  motion.advance(3.0f, 0.02f);
  EXPECT_EQ(motion.heading, 3.0f);
  EXPECT_EQ(motion.lean, 0);
  EXPECT_EQ(motion.position, (std::array<float, 3>{}));
}

class NoTime : public testing::TestWithParam<float> {};

TEST_P(NoTime, ChangesNothing) {
  Motion fresh;
  fresh.advance(1.0f, GetParam());
  EXPECT_EQ(fresh, Motion{});

  Motion turning = settled_at(1.0f);
  turning.advance(2.5f, 0.03f);
  const Motion before = turning;
  turning.advance(-2.0f, GetParam());
  EXPECT_EQ(turning, before);
}

INSTANTIATE_TEST_SUITE_P(Frames, NoTime,
                         testing::Values(0.0f, -0.0f, -0.016f, -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN()));

struct Turn {
  const char* name;
  float offset;  // target - heading
  int direction;  // +1: heading grows, -1: shrinks, 0: stays
};

class ShortestTurn : public testing::TestWithParam<Turn> {};

TEST_P(ShortestTurn, GoesTheShortWayRound) {
  const float start = 1.0f;
  Motion motion = settled_at(start);
  motion.advance(start + GetParam().offset, 1.0f / 60);
  const float moved = motion.heading - start;
  switch (GetParam().direction) {
    case 0:
      EXPECT_NEAR(moved, 0, 1e-5f);
      EXPECT_NEAR(motion.lean, 0, 1e-5f);
      break;
    case 1:
      EXPECT_GT(moved, 0.01f);
      EXPECT_GT(motion.lean, 0.01f);
      break;
    default:
      EXPECT_LT(moved, -0.01f);
      EXPECT_LT(motion.lean, -0.01f);
  }
  EXPECT_GE(motion.heading, 0);
  EXPECT_LT(motion.heading, tau);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ShortestTurn,
    testing::Values(Turn{"full_turn", tau, 0}, Turn{"three_full_turns_back", -3 * tau, 0},
                    Turn{"just_under_half", pi - 0.01f, 1}, Turn{"just_over_half", pi + 0.01f, -1},
                    Turn{"just_under_half_back", -(pi - 0.01f), -1},
                    Turn{"many_turns_and_a_bit", 20 * tau + 0.5f, 1}),
    [](const testing::TestParamInfo<Turn>& info) { return std::string(info.param.name); });

TEST(Motion, EasesAndLeansWithTheirTimeConstants) {
  Motion motion = settled_at(1.0f);
  motion.advance(2.0f, 0.05f);
  EXPECT_NEAR(motion.heading, 1.0f + (1 - std::exp(-19 * 0.05f)), 1e-5f);  // 1/19 s
  EXPECT_NEAR(motion.lean, 1 - std::exp(-13 * 0.05f), 1e-5f);              // 1/13 s
  // The hem swings towards 0.15 of the lean, and only sideways.
  EXPECT_GT(motion.sway[0], 0);
  EXPECT_LT(motion.sway[0], 0.15f * motion.lean);
  EXPECT_EQ(motion.sway[1], 0);
  EXPECT_EQ(motion.sway[2], 0);
}

TEST(Motion, SettlesOnTheFacingWithinAFractionOfASecond) {
  Motion motion = settled_at(0.0f);
  float widest_sway = 0;
  for (int frame = 0; frame < 60; ++frame) {
    motion.advance(-2.0f, 1.0f / 60);  // a wrapped target: 2pi - 2
    widest_sway = std::max(widest_sway, std::abs(motion.sway[0]));
  }
  EXPECT_NEAR(motion.heading, tau - 2.0f, 1e-4f);
  EXPECT_NEAR(motion.lean, 0, 1e-3f);
  EXPECT_GT(widest_sway, 0.02f);  // the hem did swing
  EXPECT_LT(widest_sway, 0.15f);
  EXPECT_NEAR(motion.sway[0], 0, 0.01f);
}

// The spring takes at most 12 substeps over at most 0.1 s, whatever the frame time: once the
// heading and lean are at rest, frames of 0.1 s, 0.2 s and 1 s move it identically.
TEST(Motion, SpringIntegratesAtMostTwelveStepsOfATenthOfASecond) {
  Motion swinging = settled_at(1.0f);
  swinging.sway = {0.05f, 0, 0};
  swinging.sway_speed = {-0.3f, 0, 0};
  auto after = [&](float dt) {
    Motion motion = swinging;
    motion.advance(1.0f, dt);
    return motion.sway;
  };
  const auto tenth = after(0.1f);
  EXPECT_EQ(after(0.2f), tenth);
  EXPECT_EQ(after(1.0f), tenth);
  EXPECT_EQ(after(30.0f), tenth);
  EXPECT_NE(after(0.05f), tenth);
  EXPECT_NE(tenth, swinging.sway);
}

}  // namespace
