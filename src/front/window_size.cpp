/*
 * Picks the start-up window size from the command line. The argc/argv form copies the arguments
 * and hands them to the span form, which takes a size such as 1280x720 after a preview flag and
 * returns the defaults for anything it cannot accept.
 */
#include "front/window_size.hpp"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace front {

namespace {

// A signed 32-bit decimal: one optional "+" or "-", at least one digit, nothing else.
std::optional<std::int32_t> parse_int32(std::string_view text) {
  std::string_view digits = text;
  // Only one sign is removed, so in "+-5" the minus is left for the digit check to refuse.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // from_chars takes a "-" but not a "+"; it reports overflow itself.
  std::string_view number = text.front() == '+' ? digits : text;
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace

WindowSize window_size(std::span<const std::string> args, std::int32_t default_width, std::int32_t default_height) {
  const WindowSize defaults{default_width, default_height};
  // The first argument is the program's name. The flag is matched by prefix, so longer words that
  // begin with --preview count too.
  if (args.size() < 2 || !std::string_view(args[1]).starts_with("--preview")) return defaults;
  if (args.size() < 3) return defaults;

  std::string_view size = args[2];
  // The split is at the first x: "800x600x2" leaves "600x2" as the height, which fails to parse.
  auto x = size.find('x');
  if (x == std::string_view::npos) return defaults;
  auto width = parse_int32(size.substr(0, x));
  auto height = parse_int32(size.substr(x + 1));
  if (!width || !height) return defaults;
  // The limits themselves are accepted, and one side out of range discards both instead of being
  // clamped.
  if (*width < 640 || *width > 3840 || *height < 400 || *height > 2160) return defaults;
  return {*width, *height};
}

WindowSize window_size(int argc, const char* const* argv, std::int32_t default_width, std::int32_t default_height) {
  // A zero or negative argc gives an empty list, and so the defaults, without reading argv.
  std::vector<std::string> args(argv, argv + (argc > 0 ? argc : 0));
  return window_size(args, default_width, default_height);
}

}  // namespace front
