#pragma once
// Whether a delta update is worth it on the line at hand: its plan costs its bytes at the line's
// rate after a round trip, or a round trip for every few requests (those in flight at once share
// one) when that is longer, against one request for the whole zip. The line is what the fetches
// so far showed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace updates::delta {

// One whole fetch: seconds to its first body byte (about a round trip) and to its end.
struct FetchTime {
  double first_byte = 0;
  double whole = 0;
  std::uint64_t bytes = 0;
};

class LineEstimate {
 public:
  void add(const FetchTime& fetch);
  bool known() const { return !fetches_.empty(); }
  // The shortest wait for a first byte seen.
  double round_trip() const;
  // Bytes a second: the best whole fetch, its wait counted in, so that a short fetch (all of it
  // in flight at once) does not promise a rate the line never showed.
  double bytes_per_second() const;

 private:
  std::vector<FetchTime> fetches_;
};

struct PlanCost {
  std::uint64_t bytes = 0;
  std::size_t requests = 0;
};

// Seconds the plan takes on the line with `in_flight` requests at once.
double seconds(const PlanCost& plan, const LineEstimate& line, std::size_t in_flight);

// True when the plan would take longer than the zip of `zip_bytes` in one request. Unknown
// lines never are.
bool costs_more_than_zip(const PlanCost& plan, std::uint64_t zip_bytes, const LineEstimate& line, std::size_t in_flight);

}  // namespace updates::delta
