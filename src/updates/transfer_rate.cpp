#include "updates/transfer_rate.hpp"

namespace updates {
namespace {

constexpr std::chrono::milliseconds window{4000};  // what "lately" means
constexpr std::chrono::milliseconds least{1000};   // the shortest span a speed is told from

}  // namespace

void TransferRate::update(std::uint64_t done, Clock::time_point now) {
  samples_.emplace_back(now, done);
  // The oldest sample kept is the last one at least a window old, so the span stays a window long.
  while (samples_.size() > 2 && now - samples_[1].first >= window) samples_.pop_front();
}

double TransferRate::bytes_per_second() const {
  if (samples_.size() < 2) return 0;
  const auto& [first_at, first_done] = samples_.front();
  const auto& [last_at, last_done] = samples_.back();
  const auto span = last_at - first_at;
  if (span < least || last_done < first_done) return 0;
  return static_cast<double>(last_done - first_done) / std::chrono::duration<double>(span).count();
}

double TransferRate::seconds_left() const {
  const double speed = bytes_per_second();
  if (speed <= 0 || samples_.empty()) return -1;
  const std::uint64_t done = samples_.back().second;
  return done >= total_ ? 0 : static_cast<double>(total_ - done) / speed;
}

}  // namespace updates
