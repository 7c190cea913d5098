#pragma once
// Unsigned decimal numbers in text the launcher reads from files (the saved look, a bundle's
// build number), and reals written in their shortest form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace decimal {

// An optional single "+", then one or more ASCII digits and nothing else, fitting 64 bits.
std::optional<std::uint64_t> parse_u64(std::string_view text);

// The text std::to_chars(double) gives: the fewest significant digits that read back as the
// same value, in fixed or scientific notation (e, two exponent digits at least), whichever is
// shorter, fixed on a tie; "inf", "-inf", "nan" and "-nan" otherwise. Apple's libc++ has that
// overload only from macOS 13.3, after the launcher's 13.0, and which of its functions a
// deployment target allows cannot be checked away from a Mac: this is built on snprintf.
// Assumes the "C" locale, which the launcher never changes.
std::string shortest(double value);

}  // namespace decimal
