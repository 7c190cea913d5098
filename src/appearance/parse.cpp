// Finding and reading the appearance line of the game's settings text.
#include <cstdint>
#include <optional>

#include "appearance/appearance.hpp"
#include "platform/decimal.hpp"

namespace appearance {

namespace {

constexpr std::string_view PREFIX = "appearance=";

// The text after the prefix of the last appearance line, if any.
std::optional<std::string_view> appearance_value(std::string_view text) {
  std::optional<std::string_view> found;
  while (true) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only a carriage return before a line feed belongs to the line end.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(PREFIX)) found = line.substr(PREFIX.size());
    if (end == std::string_view::npos) return found;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

Appearance parse(std::string_view settings_text) {
  Appearance look;
  std::optional<std::string_view> value = appearance_value(settings_text);
  if (!value) return look;
  std::size_t* fields[LIMITS.size()] = {&look.skin,       &look.hair_style, &look.hair_colour,
                                        &look.robe_style, &look.robe,       &look.hat_style,
                                        &look.hat_colour, &look.wand,       &look.glow};
  std::string_view rest = *value;
  for (std::size_t field = 0; field < LIMITS.size(); ++field) {
    std::size_t comma = rest.find(',');
    std::optional<std::uint64_t> number = decimal::parse_u64(rest.substr(0, comma));
    if (number && *number < LIMITS[field]) *fields[field] = static_cast<std::size_t>(*number);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return look;
}

}  // namespace appearance
