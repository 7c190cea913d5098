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

 private:
  void forget_old(Clock::time_point now);

  std::size_t failures_;
  std::chrono::seconds window_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, std::deque<Clock::time_point>> times_;
};

}  // namespace service
