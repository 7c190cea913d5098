#pragma once
// Story-like sample text and a search for the width at which it wraps a given way.
#include <string>
#include <string_view>

#include "screen/observatory.hpp"

namespace screen_test {

inline std::string words(int count) {
  static const char* pool[] = {"Browse", "the", "world's", "collection", "of", "models,", "search", "by",
                               "name", "and", "see", "what", "your", "friends", "have", "built."};
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += pool[i % 16];
  }
  return out;
}

inline std::size_t count_lines(std::string_view text, const gfx::Font* font, float size, float width) {
  return screen::wrap(text, font, size, width).size();
}

// The narrowest width at which the text still needs `lines` lines at size `at` but fewer at
// size `below`; 0 when there is none.
inline float width_where(std::string_view text, const gfx::Font* font, std::size_t lines, float at, float below) {
  for (float width = 120; width < 600; width += 1)
    if (count_lines(text, font, at, width) >= lines && count_lines(text, font, below, width) < lines) return width;
  return 0;
}

}  // namespace screen_test
