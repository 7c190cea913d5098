#include "updates/delta/cost.hpp"

#include <algorithm>

namespace updates::delta {

void LineEstimate::add(const FetchTime& fetch) {
  if (fetch.whole > 0 && fetch.first_byte >= 0 && fetch.first_byte <= fetch.whole) fetches_.push_back(fetch);
}

double LineEstimate::round_trip() const {
  double best = 0;
  for (const auto& f : fetches_) best = best == 0 ? f.first_byte : std::min(best, f.first_byte);
  return best;
}

double LineEstimate::bytes_per_second() const {
  double best = 0;
  for (const auto& f : fetches_) best = std::max(best, static_cast<double>(f.bytes) / f.whole);
  return best;
}

double seconds(const PlanCost& plan, const LineEstimate& line, std::size_t in_flight) {
  const double rate = line.bytes_per_second();
  if (rate <= 0) return 0;
  // A connection waits a round trip between its answers; with several in flight the line stays
  // busy meanwhile, until the answers are too small to cover the waits.
  in_flight = std::max<std::size_t>(in_flight, 1);
  const auto waves = static_cast<double>((plan.requests + in_flight - 1) / in_flight);
  return std::max(line.round_trip() + static_cast<double>(plan.bytes) / rate, waves * line.round_trip());
}

bool costs_more_than_zip(const PlanCost& plan, std::uint64_t zip_bytes, const LineEstimate& line, std::size_t in_flight) {
  if (!line.known() || line.bytes_per_second() <= 0) return false;
  return seconds(plan, line, in_flight) > seconds(PlanCost{zip_bytes, 1}, line, 1);
}

}  // namespace updates::delta
