// What the first argument selects, the splash's end, the glyph warm-up sizes, and the window
// the entry point opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/entry.hpp"
#include "main/modes.hpp"

namespace {

// The rows pin how exactly an argument must match: "--resume" only as the whole word, since
// "--resume2" gets the splash back, but "--preview" as a case-sensitive prefix, since
// "--previewfoo" is still a preview. In this table the empty argument alone asks the delegate.
TEST(Modes, FirstArgumentSelectsSplashAndScreenshot) {
  struct Case {
    const char* argument;
    bool preview, splash, delegate;
    const char* file;
  };
  const Case cases[] = {
      {"", false, true, true, nullptr},
      {"--resume", false, false, false, nullptr},
      {"--resume2", false, true, false, nullptr},
      {"--preview", true, false, false, "target/launcher.png"},
      {"--preview-news", true, false, false, "target/news.png"},
      {"--preview-ready", true, false, false, "target/ready.png"},
      {"--preview-error", true, false, false, "target/login-error.png"},
      {"--preview-update", true, false, false, "target/updating.png"},
      {"--preview-studio", true, false, false, nullptr},
      {"--previewfoo", true, false, false, nullptr},
      {"--previe", false, true, false, nullptr},
      {"-preview", false, true, false, nullptr},
      {"--PREVIEW", false, true, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(app::is_preview(c.argument), c.preview);
    EXPECT_EQ(app::shows_splash(c.argument), c.splash);
    EXPECT_EQ(app::asks_delegate(c.argument), c.delegate);
    // The names are compared as text, because equal strings may sit at different addresses. A null
    // entry means that the function must return null itself.
    if (c.file)
      EXPECT_STREQ(app::screenshot_file(c.argument), c.file);
    else
      EXPECT_EQ(app::screenshot_file(c.argument), nullptr);
  }
}

TEST(Modes, SplashEndsAtItsLengthOrOnInput) {
  EXPECT_FALSE(app::splash_over(0, false, false));
  // This time and the next differ by less than 0.0000001, so together they pin the end of the
  // splash to just short of 2.1.
  EXPECT_FALSE(app::splash_over(2.0999997, false, false));
  EXPECT_TRUE(app::splash_over(2.0999997854, false, false));
  // Either flag ends the splash by itself, long before its length is up.
  EXPECT_TRUE(app::splash_over(0.1, true, false));
  EXPECT_TRUE(app::splash_over(0.1, false, true));
}

TEST(Modes, WarmUpSizesFollowTheDisplayScale) {
  using Sizes = std::array<std::uint16_t, 10>;
  EXPECT_EQ(app::warm_pixel_sizes(1), (Sizes{16, 17, 18, 19, 21, 22, 26, 29, 32, 42}));
  // Each size is its scale 1 value times the scale, in the same order.
  EXPECT_EQ(app::warm_pixel_sizes(2), (Sizes{32, 34, 36, 38, 42, 44, 52, 58, 64, 84}));
  // For example 17 x 1.25 = 21.25 gives 22, while 16 x 1.25 = 20 stays as it is.
  EXPECT_EQ(app::warm_pixel_sizes(1.25f), (Sizes{20, 22, 23, 24, 27, 28, 33, 37, 40, 53}));  // rounded up
  // 42 x 2000 = 84000 does not fit 16 bits, so it must stop at 65535 instead of wrapping round to
  // 18464.
  EXPECT_EQ(app::warm_pixel_sizes(2000), (Sizes{32000, 34000, 36000, 38000, 42000, 44000, 52000, 58000, 64000, 65535}));
  // Space is 32 and '~' is 126, which makes 126 - 32 + 1 = 95 characters.
  EXPECT_EQ(app::printable_ascii.size(), 95u);
  EXPECT_EQ(app::printable_ascii.front(), ' ');
  EXPECT_EQ(app::printable_ascii.back(), '~');
}

TEST(Entry, APlainStartThatHandsOverOpensNoWindow) {
  int asked = 0;
  auto handed_over = [&] {
    ++asked;
    return true;
  };
  const std::vector<std::string> plain{"quillmere-launcher"};
  EXPECT_FALSE(app::window_config(plain, handed_over));
  // The callback is counted, so a second question within one call would fail here. The count runs
  // on to 2 below, where an empty first argument must act like a missing one.
  EXPECT_EQ(asked, 1);
  const std::vector<std::string> empty_first{"quillmere-launcher", ""};
  EXPECT_FALSE(app::window_config(empty_first, handed_over));
  EXPECT_EQ(asked, 2);
}

TEST(Entry, WindowConfiguration) {
  struct Case {
    std::vector<std::string> args;
    bool asked;
    int width, height;
  };
  // A size counts only after a preview argument: "2000x1200" is ignored after "--resume" and used
  // after "--preview-ready".
  const Case cases[] = {
      {{"l"}, true, 1000, 600},
      {{"l", "--resume", "2000x1200"}, false, 1000, 600},
      {{"l", "--preview-ready", "2000x1200"}, false, 2000, 1200},
      {{"l", "--previewfoo", "800x500"}, false, 800, 500},
      {{"l", "--preview", "1000X600"}, false, 1000, 600},
      {{"l", "anything", "800x500"}, false, 1000, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
    bool asked = false;
    const auto config = app::window_config(c.args, [&] {
      asked = true;
      return false;
    });
    EXPECT_EQ(asked, c.asked);
    // This must stop the test when there is no configuration, because the lines below dereference
    // it.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->title, "Quillmere Launcher");
    EXPECT_EQ(config->width, c.width);
    EXPECT_EQ(config->height, c.height);
    EXPECT_TRUE(config->high_dpi);
    EXPECT_EQ(config->sample_count, 4);
    EXPECT_FALSE(config->fullscreen);
    EXPECT_TRUE(config->resizable);
  }
  EXPECT_EQ(app::first_argument(std::vector<std::string>{"l", "--resume", "x"}), "--resume");
  EXPECT_EQ(app::first_argument(std::vector<std::string>{"l"}), "");
}

}  // namespace
