// How summaries and notes are set into lines, and how notices shrink, with the real sans font.
#include <gtest/gtest.h>

#include <string>

#include "front/art.hpp"
#include "screen/observatory.hpp"
#include "screen/type.hpp"
#include "sample_text.hpp"

using screen_test::words;

namespace {

const gfx::Font* sans() {
  static const front::Art art = front::Art::load(1);  // widths are measured at scale 1
  return art.sans ? &*art.sans : nullptr;
}

float width_of(std::string_view text, float size) { return screen::crisp_width(text, sans(), size); }

}  // namespace

TEST(Lines, WrapsGreedilyAtSpacesWithinTheWidth) {
  const std::string text = "  " + words(16) + "  ";
  for (float width : {150.0f, 220.0f, 288.0f}) {
    SCOPED_TRACE(width);
    const auto lines = screen::wrap(text, sans(), 15, width);
    ASSERT_FALSE(lines.empty());
    ASSERT_LE(lines.size(), 4u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(width_of(lines[i], 15), width);
      EXPECT_NE(lines[i].front(), ' ');
      EXPECT_NE(lines[i].back(), ' ');
      // Greedy: the next word, with the space after it, would not have fitted on this line.
      if (i + 1 < lines.size()) {
        const std::string_view next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        std::string probe = std::string(lines[i]) + " " + std::string(next);
        if (!words(16).ends_with(probe)) probe += ' ';
        EXPECT_GT(width_of(probe, 15), width);
      }
      joined += (i ? " " : "") + std::string(lines[i]);
    }
    if (lines.size() < 4) EXPECT_EQ(joined, words(16));
    else EXPECT_EQ(words(16).rfind(joined, 0), 0u);  // stops after a fourth line
  }
}

TEST(Lines, AWordWiderThanTheLineIsCutAndWrappingStillEnds) {
  const auto lines = screen::wrap("Supercalifragilistic", sans(), 15, 40);
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (auto line : lines) {
    EXPECT_LE(width_of(line, 15), 40);
    joined += line;
  }
  if (lines.size() < 4) {
    EXPECT_EQ(joined, "Supercalifragilistic");
  }
  EXPECT_EQ(screen::wrap("W", sans(), 15, 1).size(), 1u);  // at least one character per line
  EXPECT_TRUE(screen::wrap("   ", sans(), 15, 288).empty());
}

TEST(Lines, ShrinksFromFifteenToElevenAtMost) {
  struct Case {
    const char* what;
    std::string text;
    float width;
    float size;
    std::size_t lines;
  };
  const std::string long_text = words(16);
  const std::string longer_text = words(40);
  // Four lines at 15 down to 12, three at 11.
  const float shrink_width = screen_test::width_where(long_text, sans(), 4, 12, 11);
  ASSERT_GT(shrink_width, 0);
  for (float size : {15.0f, 14.0f, 13.0f}) ASSERT_GE(screen_test::count_lines(long_text, sans(), size, shrink_width), 4u);
  const Case cases[] = {
      {"fits at 15", "Browse the collection.", 288, 15, 1},
      {"needs 11", long_text, shrink_width, 11, 3},
      // Five lines at 15, still four at 11: only the first three are drawn, at 11.
      {"never below 11", longer_text, 288, 11, 4},
  };
  ASSERT_GE(screen_test::count_lines(longer_text, sans(), 11, 288), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const screen::LineSet set = screen::fit_lines(c.text, sans(), c.width);
    EXPECT_EQ(set.size, c.size);
    EXPECT_EQ(set.lines.size(), c.lines);
  }
}

TEST(Notice, ShrinksToFitOneLineOf288Units) {
  const std::string source = words(40);
  std::string wide;
  for (std::size_t n = 1; width_of(wide, 13) < 300; ++n) wide = source.substr(0, n);
  ASSERT_LT(width_of(wide, 13), 310);
  const float size = screen::notice_size(wide, sans());
  EXPECT_LE(size, 12);
  EXPECT_LE(width_of(wide, size), 288);

  EXPECT_EQ(screen::notice_size("Sign-in timed out. Try again.", sans()), 13);
  std::string huge;
  while (width_of(huge, 11) <= 288) huge += "Check permissions and free space. ";
  EXPECT_EQ(screen::notice_size(huge, sans()), 10);
}
