#pragma once
// How fast a download goes and how long it has left, for the progress label: measured over the
// last few seconds, so a line that slows down shows it soon, and not before a second of it has
// been seen, so the first burst out of the buffers does not promise too much.
#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

namespace updates {

class TransferRate {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TransferRate(std::uint64_t total) : total_(total) {}

  // The total grew (more became known to fetch).
  void set_total(std::uint64_t total) { total_ = total; }

  // `done` of the total bytes have arrived by `now`.
  void update(std::uint64_t done, Clock::time_point now = Clock::now());

  // Bytes per second lately; 0 while not known.
  double bytes_per_second() const;

  // Seconds left at that speed; negative while not known.
  double seconds_left() const;

 private:
  std::uint64_t total_;
  std::deque<std::pair<Clock::time_point, std::uint64_t>> samples_;  // oldest first
};

}  // namespace updates
