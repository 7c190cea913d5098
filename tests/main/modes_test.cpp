// What the first argument selects, the splash's end, the glyphs warmed ahead, and the window
// the entry point opens.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "main/entry.hpp"
#include "main/fonts_ahead.hpp"
#include "main/modes.hpp"
#include "platform/gfx/font_cache.hpp"
#include "platform/gfx/text.hpp"
#include "shell_fixture.hpp"

namespace {

// What each first argument makes of the launcher: a screenshot run (and whether it saves the
// screen's picture once the world status is known), the splash, and a plain start that may
// hand over to a newer installed launcher.
TEST(Modes, FirstArgumentSelectsSplashAndScreenshot) {
  struct Case {
    const char* argument;
    bool preview, saves, splash, delegate;
  };
  const Case cases[] = {
      {"", false, false, true, true},
      {"--resume", false, false, false, false},
      {"--resume2", false, false, true, false},
      {"--preview", true, true, false, false},
      {"--preview-news", true, true, false, false},
      {"--preview-ready", true, true, false, false},
      {"--preview-error", true, true, false, false},
      {"--preview-update", true, true, false, false},
      {"--preview-studio", true, false, false, false},  // the splash saves its own picture
      {"--previewfoo", true, false, false, false},
      {"--previe", false, false, true, false},
      {"-preview", false, false, true, false},
      {"--PREVIEW", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    shell_test::Shell s(c.argument);
    EXPECT_EQ(s.state.preview(), c.preview);
    s.world(hub::Online{3, 100, 20});
    const auto out = s.frame(shell_test::idle());
    EXPECT_EQ(out.screenshot != nullptr, c.saves);
    EXPECT_EQ(out.end, c.saves);
    EXPECT_EQ(app::shows_splash(c.argument), c.splash);
    bool asked = false;
    app::window_config(std::vector<std::string>{"quillmere-launcher", c.argument}, [&] {
      asked = true;
      return false;
    });
    EXPECT_EQ(asked, c.delegate);
  }
}

TEST(Modes, SplashEndsAtItsLengthOrOnInput) {
  EXPECT_FALSE(app::splash_over(0, false, false));
  EXPECT_FALSE(app::splash_over(2.0999997, false, false));
  EXPECT_TRUE(app::splash_over(2.0999997854, false, false));
  EXPECT_TRUE(app::splash_over(0.1, true, false));
  EXPECT_TRUE(app::splash_over(0.1, false, true));
}

// Whether the printable ASCII characters of the default font are in its glyph cache at this
// bitmap size.
bool warmed(std::uint16_t pixels) {
  const auto& sizes = gfx::default_font().handle()->sizes;
  const auto found = sizes.find(pixels);
  if (found == sizes.end()) return false;
  for (char c = ' '; c <= '~'; ++c)
    if (!found->second->ascii[static_cast<unsigned char>(c)].ready) return false;
  return true;
}

// The default font comes with the glyphs of every text size at the display scale, rounded up.
TEST(Modes, WarmUpSizesFollowTheDisplayScale) {
  using Sizes = std::array<std::uint16_t, 10>;
  const std::pair<float, Sizes> cases[] = {
      {1, {16, 17, 18, 19, 21, 22, 26, 29, 32, 42}},
      {2, {32, 34, 36, 38, 42, 44, 52, 58, 64, 84}},
      {1.25f, {20, 22, 23, 24, 27, 28, 33, 37, 40, 53}},
  };
  for (const auto& [scale, sizes] : cases) {
    SCOPED_TRACE(scale);
    app::load_fonts(scale);
    for (std::uint16_t pixels : sizes) EXPECT_TRUE(warmed(pixels)) << pixels;
  }
  // Sizes past the cache's limit stop at it (too large to warm here).
  EXPECT_EQ(app::warm_pixel_sizes(2000), (Sizes{32000, 34000, 36000, 38000, 42000, 44000, 52000, 58000, 64000, 65535}));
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
