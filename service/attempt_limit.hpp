#pragma once
// Counts failed attempts per key (a client address, an account) over a sliding window, so that
// guessing is slowed to a few tries a minute. Thread-safe; kept in memory.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace service {

using Clock = std::chrono::system_clock;

class AttemptLimit {
 public:
  AttemptLimit(std::size_t failures, std::chrono::seconds window, std::function<Clock::time_point()> now = Clock::now);

  // True when the key has `failures` failures within the window; it is turned away then.
  bool reached(const std::string& key);
  void fail(const std::string& key);

  // For attempts that take a while to judge: counts one as failed at once unless the limit is
  // reached (false then), so that attempts made in parallel cannot all slip under it. `forgive`
  // takes the newest back once the attempt turned out well.
  bool admit(const std::string& key);
  void forgive(const std::string& key);

 private:
  bool reached_locked(const std::string& key, Clock::time_point now);
  void forget_old(Clock::time_point now);

  std::size_t failures_;
  std::chrono::seconds window_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, std::deque<Clock::time_point>> times_;
};

}  // namespace service
