#pragma once
// Slows down repeated attempts per key (an account at an address, an address): a few are free,
// then each further one must wait twice as long as the one before, up to a longest wait. A key
// is forgotten once it has been quiet for a while. Nothing is ever locked for good, so a key
// that is not the guesser's own (a stranger's address and an account together) is never slowed
// by the guesser. Thread-safe; kept in memory.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace service {

using Clock = std::chrono::system_clock;

struct Pace {
  std::size_t free = 5;                  // attempts counted before any wait
  std::chrono::seconds first_wait{1};    // after the first one past them; doubled each time
  std::chrono::seconds longest_wait{60};
  std::chrono::seconds memory{15 * 60};  // a key quiet this long starts afresh
};

// Whether an attempt may go ahead; when not, how long until one may (at least a second).
struct Admission {
  bool admitted = true;
  std::chrono::seconds retry_after{0};
  explicit operator bool() const { return admitted; }
};

class AttemptLimit {
 public:
  explicit AttemptLimit(Pace pace, std::function<Clock::time_point()> now = Clock::now);

  // The wait before the key's next attempt, without counting one.
  Admission ready(const std::string& key);
  // Counts an attempt made now.
  void count(const std::string& key);

  // For attempts that take a while to judge: counts one at once when it may go ahead, so that
  // attempts made in parallel cannot all slip past the free ones. `forgive` takes one back when
  // the attempt turned out well; `clear` forgets the key.
  Admission admit(const std::string& key);
  void forgive(const std::string& key);
  void clear(const std::string& key);

 private:
  struct Record {
    std::size_t attempts = 0;
    Clock::time_point last{};
  };
  Admission ready_locked(const std::string& key, Clock::time_point now);
  void count_locked(const std::string& key, Clock::time_point now);

  Pace pace_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Record> records_;
};

}  // namespace service
