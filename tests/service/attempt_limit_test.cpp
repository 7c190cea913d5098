// The sliding window of failed attempts, over a hand-driven clock.
#include <gtest/gtest.h>

#include "service/attempt_limit.hpp"

namespace {

using namespace std::chrono_literals;

TEST(AttemptLimit, AdmittedAttemptsCountUntilForgivenAndAgeOut) {
  service::Clock::time_point now{};
  service::AttemptLimit limit(3, 60s, [&] { return now; });
  EXPECT_TRUE(limit.admit("merlin"));
  EXPECT_TRUE(limit.admit("merlin"));
  limit.forgive("merlin");  // that one was the right password
  EXPECT_TRUE(limit.admit("merlin"));
  now += 30s;
  EXPECT_TRUE(limit.admit("merlin"));
  EXPECT_FALSE(limit.admit("merlin")) << "three failures within the minute";
  EXPECT_TRUE(limit.reached("merlin"));
  EXPECT_TRUE(limit.admit("morgana")) << "keys are counted apart";
  now += 30s;
  // The two oldest have left the window.
  EXPECT_TRUE(limit.admit("merlin"));
  EXPECT_TRUE(limit.admit("merlin"));
  EXPECT_FALSE(limit.admit("merlin"));
  limit.forgive("nobody");  // nothing to give back: no effect
  EXPECT_FALSE(limit.reached("nobody"));
}

}  // namespace
