#include <vector>

#include "platform/ascii.hpp"
#include "screen/observatory.hpp"
#include "screen/type.hpp"

namespace screen {
namespace {

constexpr int most_lines_collected = 4;
constexpr int most_lines_drawn = 3;

// Byte offsets that end a whole UTF-8 character, in increasing order.
std::vector<std::size_t> character_ends(std::string_view s) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= s.size(); ++i)
    if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ends.push_back(i);
  return ends;
}

// The longest prefix no wider than `width`; widths only grow with length, so a binary search
// over the character ends finds it. At least one character, so wrapping always advances.
std::size_t longest_fitting(std::string_view s, const gfx::Font* font, float size, float width) {
  const std::vector<std::size_t> ends = character_ends(s);
  std::size_t lo = 0, hi = ends.size();  // ends[0..lo) fit; ends[hi..) do not
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (crisp_width(s.substr(0, ends[mid]), font, size) <= width)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo == 0 ? ends.front() : ends[lo - 1];
}

}  // namespace

std::vector<std::string_view> wrap(std::string_view text, const gfx::Font* font, float size, float width) {
  std::vector<std::string_view> lines;
  std::string_view rest = ascii::trim(text);
  while (!rest.empty() && static_cast<int>(lines.size()) < most_lines_collected) {
    std::size_t cut = longest_fitting(rest, font, size, width);
    if (cut < rest.size()) {
      const std::size_t space = rest.substr(0, cut).rfind(' ');
      if (space != std::string_view::npos && space > 0) cut = space;
    }
    const std::string_view piece = ascii::trim(rest.substr(0, cut));
    if (!piece.empty()) lines.push_back(piece);
    rest = ascii::trim(rest.substr(cut));
  }
  return lines;
}

LineSet fit_lines(std::string_view text, const gfx::Font* font, float width) {
  LineSet set{15, wrap(text, font, 15, width)};
  while (static_cast<int>(set.lines.size()) > most_lines_drawn && set.size >= 12) {
    set.size -= 1;
    set.lines = wrap(text, font, set.size, width);
  }
  return set;
}

float notice_size(std::string_view text, const gfx::Font* font) {
  for (float size : {13.0f, 12.0f, 11.0f})
    if (crisp_width(text, font, size) <= 288) return size;
  return 10;
}

}  // namespace screen
