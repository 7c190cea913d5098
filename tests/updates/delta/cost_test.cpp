// Whether a delta plan is worth fetching on the line the head's and index's fetches showed.
#include <gtest/gtest.h>

#include "updates/delta/cost.hpp"

namespace {

using updates::delta::costs_more_than_zip;
using updates::delta::LineEstimate;
using updates::delta::PlanCost;

// A line seen through one fetch: its round trip and its rate (one fetch of `bytes` at it).
LineEstimate line(double round_trip, double bytes_per_second, std::uint64_t bytes = 1 << 20) {
  LineEstimate estimate;
  estimate.add({round_trip, round_trip + static_cast<double>(bytes) / bytes_per_second, bytes});
  return estimate;
}

TEST(Cost, APlanDearerThanTheZipOnTheLineTakesTheZip) {
  constexpr std::uint64_t zip = 60'000'000;
  const LineEstimate home = line(0.05, 6.25e6, 60'000'000);  // 50 ms, 50 Mbit/s
  const LineEstimate loopback = line(0.0002, 1e9, 60'000'000);
  struct Case {
    const char* what;
    PlanCost plan;
    const LineEstimate& on;
    bool dearer;
  };
  const Case cases[] = {
      {"a few ranges of a tenth of the zip", {6'000'000, 6}, home, false},
      {"1,500 requests of small patches, one after another in fours", {3'000'000, 1500}, home, true},
      {"a hundred requests where round trips cost little", {3'000'000, 100}, loopback, false},
      {"the same hundred on the home line, in fours", {3'000'000, 100}, home, false},
      {"more bytes than the zip", {zip + 1'000'000, 3}, home, true},
  };
  for (const Case& c : cases) EXPECT_EQ(costs_more_than_zip(c.plan, zip, c.on, 4), c.dearer) << c.what;
}

TEST(Cost, TheLineIsItsShortestWaitAndItsBestWholeRate) {
  LineEstimate estimate;
  EXPECT_FALSE(costs_more_than_zip({1'000'000'000, 100'000}, 1, estimate, 4)) << "nothing measured: the plan stands";
  estimate.add({0.080, 0.100, 1'000});        // a small head: its wait tells the round trip
  estimate.add({0.050, 1.050, 6'300'000});    // the index: its rate, its wait counted in
  estimate.add({-1, 0.1, 5});                 // not a measurement
  EXPECT_DOUBLE_EQ(estimate.round_trip(), 0.050);
  EXPECT_DOUBLE_EQ(estimate.bytes_per_second(), 6'300'000 / 1.050);
}

}  // namespace
