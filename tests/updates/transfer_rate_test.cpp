// A download's speed and time left: told only from a second of samples, and from the last few
// seconds only, so a line that slows down shows it.
#include <gtest/gtest.h>

#include "updates/transfer_rate.hpp"

namespace {

using updates::TransferRate;
using namespace std::chrono_literals;

TEST(TransferRate, NotKnownBeforeASecondHasBeenSeen) {
  const auto t0 = TransferRate::Clock::time_point{};
  TransferRate rate(100'000'000);
  EXPECT_EQ(rate.bytes_per_second(), 0);
  rate.update(0, t0);
  rate.update(5'000'000, t0 + 900ms);
  EXPECT_EQ(rate.bytes_per_second(), 0);
  EXPECT_LT(rate.seconds_left(), 0);
  rate.update(6'000'000, t0 + 1000ms);
  EXPECT_DOUBLE_EQ(rate.bytes_per_second(), 6e6);
  EXPECT_DOUBLE_EQ(rate.seconds_left(), 94e6 / 6e6);
}

TEST(TransferRate, FollowsTheLastFewSecondsAndEndsAtNothingLeft) {
  const auto t0 = TransferRate::Clock::time_point{};
  TransferRate rate(60'000'000);
  std::uint64_t done = 0;
  auto at = t0;
  for (int i = 0; i < 40; ++i) rate.update(done += 1'000'000, at += 100ms);  // 10 MB/s for 4 s
  EXPECT_NEAR(rate.bytes_per_second(), 10e6, 1);
  for (int i = 0; i < 50; ++i) rate.update(done += 100'000, at += 100ms);  // then 1 MB/s for 5 s
  EXPECT_NEAR(rate.bytes_per_second(), 1e6, 1);
  EXPECT_NEAR(rate.seconds_left(), 15.0, 1e-6);  // 15 MB left
  rate.update(60'000'000, at += 100ms);
  EXPECT_EQ(rate.seconds_left(), 0);
}

}  // namespace
