#include "service/attempt_limit.hpp"

namespace service {
namespace {

// Keys are chosen by clients (any user name): past this many, old ones are swept out.
constexpr std::size_t keys_kept = 1024;

}  // namespace

AttemptLimit::AttemptLimit(std::size_t failures, std::chrono::seconds window, std::function<Clock::time_point()> now)
    : failures_(failures), window_(window), now_(std::move(now)) {}

bool AttemptLimit::reached(const std::string& key) {
  std::lock_guard lock(mutex_);
  return reached_locked(key, now_());
}

void AttemptLimit::fail(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto now = now_();
  if (times_.size() >= keys_kept) forget_old(now);
  times_[key].push_back(now);
}

bool AttemptLimit::admit(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto now = now_();
  if (reached_locked(key, now)) return false;
  if (times_.size() >= keys_kept) forget_old(now);
  times_[key].push_back(now);
  return true;
}

void AttemptLimit::forgive(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = times_.find(key);
  if (found == times_.end()) return;
  found->second.pop_back();
  if (found->second.empty()) times_.erase(found);
}

bool AttemptLimit::reached_locked(const std::string& key, Clock::time_point now) {
  auto found = times_.find(key);
  if (found == times_.end()) return false;
  auto& times = found->second;
  while (!times.empty() && now - times.front() >= window_) times.pop_front();
  if (times.empty()) {
    times_.erase(found);
    return false;
  }
  return times.size() >= failures_;
}

void AttemptLimit::forget_old(Clock::time_point now) {
  std::erase_if(times_, [&](const auto& item) { return now - item.second.back() >= window_; });
}

}  // namespace service
