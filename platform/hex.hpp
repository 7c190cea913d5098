#pragma once
// Hexadecimal digits in text from outside: digests, tickets, codes and keys. Header only, so
// that the compiled-in settings can read their keys without the library around them.
#include <cstddef>
#include <string_view>

namespace hex {

enum class Case { any, lower };

// 0-9 and a-f, with Case::any also A-F.
inline bool is_digit(char c, Case letters = Case::any) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) return true;
  return letters == Case::any && c >= 'A' && c <= 'F';
}

// Exactly `count` such digits.
inline bool is_digits(std::string_view text, std::size_t count, Case letters = Case::any) {
  if (text.size() != count) return false;
  for (char c : text)
    if (!is_digit(c, letters)) return false;
  return true;
}

// Exactly 64 such digits: a SHA-256 digest or a 32-byte key.
inline bool is_64_digits(std::string_view text, Case letters = Case::any) { return is_digits(text, 64, letters); }

// The value of one digit of either case; -1 for anything else.
inline int value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace hex
