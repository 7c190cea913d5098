// The real launcher's screenshot runs, headless (SDL's offscreen driver; an X server for the
// desktop GL build): each mode writes its picture under target/ of the working directory, at
// 1000 x 600 or at the size asked for.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/image.hpp"
#include "platform/os/process.hpp"
#include "support/video_driver.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the launcher in `folder` and waits up to 30 s for it to end; its exit status.
std::optional<int> run_launcher(const fs::path& folder, const std::vector<std::string>& args) {
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const auto pid = os::start(QUILLMERE_LAUNCHER_BIN, args);
  fs::current_path(before);
  if (!pid) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + 30s;
  int raw = 0;
  while (waitpid(*pid, &raw, WNOHANG) != *pid) {
    if (std::chrono::steady_clock::now() > end) {
      kill(*pid, SIGKILL);
      os::wait_exit(*pid);
      return std::nullopt;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::optional<gfx::Image> picture(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto image = gfx::decode_png(bytes);
  if (!image) return std::nullopt;
  return *image;
}

struct Pixel {
  int r, g, b;
};
Pixel pixel(const gfx::Image& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
    setenv("HOME", home.path().c_str(), 1);  // no saved look, no installed game
  }
  TempDir home;
};

TEST_F(Screenshots, EveryModeSavesItsPictureAtEitherSize) {
  const std::pair<const char*, const char*> modes[] = {
      {"--preview", "launcher.png"},         {"--preview-news", "news.png"},
      {"--preview-ready", "ready.png"},      {"--preview-error", "login-error.png"},
      {"--preview-update", "updating.png"},  {"--preview-studio", "kestrine.png"},
  };
  for (const auto& [mode, file] : modes) {
    for (const auto& [size, width, height] : {std::tuple<const char*, int, int>{nullptr, 1000, 600},
                                              std::tuple<const char*, int, int>{"2000x1200", 2000, 1200}}) {
      SCOPED_TRACE(std::string(mode) + " " + (size ? size : "default size"));
      TempDir folder;
      std::vector<std::string> args{mode};
      if (size) args.push_back(size);
      EXPECT_EQ(run_launcher(folder.path(), args), 0);
      // Only the one picture is written.
      std::vector<fs::path> written;
      if (fs::exists(folder.path() / "target"))
        for (const auto& entry : fs::directory_iterator(folder.path() / "target")) written.push_back(entry.path());
      ASSERT_EQ(written.size(), 1u);
      EXPECT_EQ(written[0].filename(), file);
      const auto image = picture(written[0]);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->width, width);
      EXPECT_EQ(image->height, height);
      // The splash's background is flat 8, 27, 42; the launcher screen's corner is not.
      const Pixel corner = pixel(*image, 2, 2);
      const bool splash_background = corner.r == 8 && corner.g == 27 && corner.b == 42;
      EXPECT_EQ(splash_background, std::string(mode) == "--preview-studio");
    }
  }
}

TEST_F(Screenshots, AnOutOfRangeSizeFallsBackToTheDefault) {
  TempDir folder;
  EXPECT_EQ(run_launcher(folder.path(), {"--preview-studio", "639x400"}), 0);
  const auto image = picture(folder.path() / "target" / "kestrine.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1000);
  EXPECT_EQ(image->height, 600);
}

}  // namespace
