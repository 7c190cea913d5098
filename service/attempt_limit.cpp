/*
 * Keeps an attempt count and the latest time for each key and works out the wait from them on
 * demand, without timers. The _locked helpers expect the mutex to be held and take the time from
 * their caller, so admit tests and counts at one instant. admit does not count an attempt it
 * refuses, so asking too early does not lengthen the wait.
 */
#include "service/attempt_limit.hpp"

#include <algorithm>

namespace service {
namespace {

// Keys are chosen by clients (any user name, any address): past this many, quiet ones are swept.
constexpr std::size_t keys_kept = 4096;

std::chrono::seconds wait_after(const Pace& pace, std::size_t attempts) {
  if (attempts < pace.free) return std::chrono::seconds(0);
  // With the default Pace, 5 counted attempts give 1 s, 6 give 2 s, and 11 give 64 s, cut to 60.
  // The cap of 30 keeps the shift within 64 bits however many attempts pile up.
  const std::size_t doublings = std::min<std::size_t>(attempts - pace.free, 30);
  return std::min(pace.longest_wait, pace.first_wait * (std::int64_t{1} << doublings));
}

}  // namespace

AttemptLimit::AttemptLimit(Pace pace, std::function<Clock::time_point()> now) : pace_(pace), now_(std::move(now)) {}

Admission AttemptLimit::ready(const std::string& key) {
  std::lock_guard lock(mutex_);
  return ready_locked(key, now_());
}

void AttemptLimit::count(const std::string& key) {
  std::lock_guard lock(mutex_);
  count_locked(key, now_());
}

Admission AttemptLimit::admit(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  Admission admission = ready_locked(key, now);
  if (admission) count_locked(key, now);
  return admission;
}

void AttemptLimit::forgive(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = records_.find(key);
  if (found == records_.end()) return;
  // Stored records count at least 1, so this cannot go below zero. `last` stays as it was, so the
  // attempts that remain are still timed from the latest one.
  if (--found->second.attempts == 0) records_.erase(found);
}

void AttemptLimit::clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  records_.erase(key);
}

Admission AttemptLimit::ready_locked(const std::string& key, Clock::time_point now) {
  auto found = records_.find(key);
  if (found == records_.end()) return {};
  const Record& record = found->second;
  if (now - record.last >= pace_.memory) {
    records_.erase(found);
    return {};
  }
  const auto allowed = record.last + wait_after(pace_, record.attempts);
  if (now >= allowed) return {};
  // Rounded up, so a client that waits as told is not early: 1.2 s left is given as 2.
  const auto left = std::chrono::ceil<std::chrono::seconds>(allowed - now);
  return {false, std::max(left, std::chrono::seconds(1))};
}

void AttemptLimit::count_locked(const std::string& key, Clock::time_point now) {
  // The sweep drops only records that ready_locked would forget anyway, so it ends no wait early.
  if (records_.size() >= keys_kept)
    std::erase_if(records_, [&](const auto& item) { return now - item.second.last >= pace_.memory; });
  Record& record = records_[key];
  ++record.attempts;
  record.last = now;
}

}  // namespace service
