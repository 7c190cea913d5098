#pragma once
// Unsigned decimal numbers in text the launcher reads from files (the saved look, a bundle's
// build number).
#include <cstdint>
#include <optional>
#include <string_view>

namespace decimal {

// An optional single "+", then one or more ASCII digits and nothing else, fitting 64 bits.
std::optional<std::uint64_t> parse_u64(std::string_view text);

}  // namespace decimal
