#pragma once
// Hexadecimal digits in text from outside: digests, tickets, codes and keys. Header only, so
// that the compiled-in settings can read their keys without the library around them.
#include <string_view>

namespace hex {

enum class Case { any, lower };

// 0-9 and a-f, with Case::any also A-F.
inline bool is_digit(char c, Case letters = Case::any) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) return true;
  return letters == Case::any && c >= 'A' && c <= 'F';
}

// Exactly 64 such digits.
inline bool is_64_digits(std::string_view text, Case letters = Case::any) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!is_digit(c, letters)) return false;
  return true;
}

// The value of one digit of either case; -1 for anything else.
inline int value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace hex
