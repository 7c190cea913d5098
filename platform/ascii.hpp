#pragma once
// ASCII white space, printable text and case, as the request lines, documents, news and header
// names that arrive from outside are checked.
#include <algorithm>
#include <string_view>

namespace ascii {

// Space, tab, line feed, vertical tab, form feed or carriage return.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without white space at either end.
inline std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Nothing but white space; the empty text too.
inline bool blank(std::string_view text) { return std::all_of(text.begin(), text.end(), is_space); }

// Every byte from 0x20 (space) to 0x7e ("~").
inline bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x7e;
  });
}

// The same text once A-Z are taken as a-z (how HTTP header names compare).
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace ascii
