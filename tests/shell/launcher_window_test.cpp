// The real launcher in a real window on an X server (Xvfb), driven by xdotool as a player
// would: sign-in starts through the browser command, Escape cancels it and the launcher is
// signed out again, and Escape closes the launcher. The browser is a script that records the URL it is given.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "front/places.hpp"
#include "platform/os/process.hpp"
#include "platform/settings.hpp"
#include "support/listening.hpp"
#include "support/virtual_display.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* title = "Quillmere Launcher";

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

// Runs xdotool with the arguments and waits for it.
bool xdotool(const std::vector<std::string>& args) {
  const auto status = os::run("xdotool", args);
  return status && *status == 0;
}

// Whether the X server shows a window with the launcher's title (waiting up to `limit`).
bool window_shown(std::chrono::milliseconds limit) {
  return eventually(
      [] {
        std::string ids;
        if (FILE* pipe = popen((std::string("xdotool search --onlyvisible --name '^") + title + "$'").c_str(), "r")) {
          char buffer[128];
          while (fgets(buffer, sizeof buffer, pipe)) ids += buffer;
          pclose(pipe);
        }
        return !ids.empty();
      },
      limit);
}

class Launcher {
 public:
  Launcher() : pid_(os::start(QUILLMERE_LAUNCHER_BIN, {})) {}
  ~Launcher() {
    if (running()) {
      kill(*pid_, SIGKILL);
      os::wait_exit(*pid_);
    }
  }
  bool started() const { return pid_.has_value(); }
  bool running() {
    if (!pid_ || status_) return false;
    int raw = 0;
    if (waitpid(*pid_, &raw, WNOHANG) != *pid_) return true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
  }
  std::optional<int> status() const { return status_; }

 private:
  std::optional<pid_t> pid_;
  std::optional<int> status_;
};

// Clicks "Log in to Quillmere" (its place on the 1000 x 600 window's layout) until the
// browser command has run: a click while the splash plays only ends the splash, and one while a
// sign-in is still ending does nothing.
bool log_in_until_the_browser_runs(const fs::path& recorded) {
  constexpr auto log_in = front::places::log_in.centre();
  fs::remove(recorded);
  return eventually(
      [&] {
        return xdotool({"search", "--name", std::string("^") + title + "$", "windowfocus", "--sync", "%1",
                        "mousemove", "--window", "%1", std::to_string(static_cast<int>(log_in.x)),
                        std::to_string(static_cast<int>(log_in.y)), "click", "1"}) &&
               eventually([&] { return fs::exists(recorded) && !read_text(recorded).empty(); }, 2s);
      },
      30s);
}

bool escape_key() {
  return xdotool({"search", "--name", std::string("^") + title + "$", "windowfocus", "--sync", "%1", "key", "Escape"});
}

unsigned port_of(const std::string& url) {
  const auto at = url.find("port=");
  return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(url.substr(at + 5)));
}

TEST(LauncherWindow, LogInOpensTheBrowserEscapeCancelsAndEscapeCloses) {
  test_support::VirtualDisplay display(150);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir home;
  const fs::path recorded = home.path() / "browser-url";
  const fs::path browser = home.path() / "browser.sh";
  {
    std::ofstream script(browser);
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << recorded.string() << "'\n";
  }
  fs::permissions(browser, fs::perms::owner_all);
  const fs::path nothing = home.path() / "no-desktop";
  fs::create_directory(nothing);

  // What the launcher inherits. Without a desktop's URL handlers xdg-open hands the URL to
  // $BROWSER; the launcher itself reads nothing but HOME.
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("HOME", home.path().c_str(), 1);
  setenv("BROWSER", browser.c_str(), 1);
  for (const char* xdg : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
    setenv(xdg, nothing.c_str(), 1);
  for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
    unsetenv(desktop);

  Launcher launcher;
  ASSERT_TRUE(launcher.started());
  ASSERT_TRUE(window_shown(20s));
  ASSERT_TRUE(launcher.running());

  ASSERT_TRUE(log_in_until_the_browser_runs(recorded)) << "the browser command was not run";
  const std::string url = read_text(recorded);
  EXPECT_EQ(url.rfind(build_settings().signin_origin + "/login?", 0), 0u) << url;
  EXPECT_NE(url.find("state="), std::string::npos) << url;
  EXPECT_NE(url.find("code_challenge="), std::string::npos) << url;
  const unsigned port = port_of(url);
  ASSERT_GT(port, 0u) << url;
  EXPECT_TRUE(support::listening(port)) << "the sign-in listener is not open";

  // Escape cancels the sign-in: its listener closes and the window stays.
  ASSERT_TRUE(escape_key());
  EXPECT_TRUE(eventually([&] { return !support::listening(port); }, 10s)) << "the sign-in was not cancelled";
  // Signed out again once the job's final event has reached the window: Log in works again.
  ASSERT_TRUE(log_in_until_the_browser_runs(recorded)) << "the launcher did not return to signed out";
  ASSERT_TRUE(launcher.running());
  EXPECT_TRUE(window_shown(0ms));
  const unsigned again = port_of(read_text(recorded));
  ASSERT_GT(again, 0u);
  ASSERT_TRUE(escape_key());
  EXPECT_TRUE(eventually([&] { return !support::listening(again); }, 10s)) << "the sign-in was not cancelled";

  // Escape closes the launcher.
  ASSERT_TRUE(escape_key());
  EXPECT_TRUE(eventually([&] { return !launcher.running(); }, 10s)) << "Escape did not close the launcher";
  EXPECT_EQ(launcher.status(), 0);
}

}  // namespace
