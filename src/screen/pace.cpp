/*
 * Turns a download's speed and remaining seconds into a short phrase, using the patterns in texts.
 * pace_text screens out unusable numbers first, so the two helpers can assume finite, sensible
 * input.
 */
#include "screen/pace.hpp"

#include <cmath>
#include <cstdio>

#include "screen/frame.hpp"
#include "texts.hpp"

namespace screen {
namespace {

std::string speed_text(double bytes_per_second) {
  char number[32];
  if (bytes_per_second < 1e6) {
    // Never shows zero for a live download: 300 bytes a second rounds to 0 and is raised to 1.
    std::snprintf(number, sizeof number, "%.0f", std::max(1.0, std::round(bytes_per_second / 1e3)));
    return fill(texts::speed_kb, {number});
  }
  const double mb = bytes_per_second / 1e6;
  std::snprintf(number, sizeof number, mb < 100 ? "%.1f" : "%.0f", mb);
  return fill(texts::speed_mb, {number});
}

// Rounded up, so the last seconds never read "0 s left".
std::string time_text(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 1.0)));
  if (whole < 60) return fill(texts::time_seconds, {std::to_string(whole)});
  // Minutes round up as well: 61 seconds gives 2 minutes, and 3601 gives 61, shown as 1 hour 1
  // minute.
  const long long minutes = (whole + 59) / 60;
  if (minutes < 60) return fill(texts::time_minutes, {std::to_string(minutes)});
  return fill(texts::time_hours, {std::to_string(minutes / 60), std::to_string(minutes % 60)});
}

}  // namespace

std::string pace_text(double bytes_per_second, double seconds_left) {
  // The negated comparison also rejects NaN, which would pass a plain <= 0 test.
  if (!(bytes_per_second > 0) || !std::isfinite(bytes_per_second)) return {};
  const std::string speed = speed_text(bytes_per_second);
  // A time beyond a day says nothing a player can use.
  if (!(seconds_left >= 0) || seconds_left > 86'400) return speed;
  return fill(texts::pace, {speed, time_text(seconds_left)});
}

}  // namespace screen
