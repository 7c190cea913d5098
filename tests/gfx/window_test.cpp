// A real window on an X server (Xvfb), driven by xdotool as a player's mouse and keyboard.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/gfx/gfx.hpp"
#include "platform/os/process.hpp"
#include "support/virtual_display.hpp"

namespace {

// Opens a window on its own virtual display and has xdotool, in a child process, find it by this
// title, click in it and press Escape. The frame callback records what input arrives, and the
// checks run once the loop has ended. The title is also put between ^ and $ as a search pattern,
// so characters special to regular expressions would change what is matched.
constexpr const char* TITLE = "Quillmere window test";

// What the X server says about our window, e.g. "Geometry: 640x400".
std::string window_geometry() {
  const std::string command = std::string("xdotool search --name '^") + TITLE + "$' getwindowgeometry 2>/dev/null";
  std::string out;
  // If the pipe cannot be opened the result is empty, which fails the geometry check.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

}  // namespace

TEST(GfxWindow, RealWindowTakesAClickAndAKeyInTheirFrame) {
  test_support::VirtualDisplay display(90);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  // Both variables must be set before gfx::run, since SDL reads them when it starts its video
  // driver.
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);

  int frame = 0;
  // Holds a pid only while the child is unreaped. Resetting it after waitpid succeeds keeps the
  // cleanup after the loop from signalling a pid that may have been reused.
  std::optional<pid_t> driver;
  std::string geometry;
  gfx::Vec2 size, click_at;
  bool clicked = false, escaped = false;
  std::optional<gfx::Key> last_key;
  const double start = gfx::time();
  const gfx::WindowConfig config{
      .title = TITLE, .width = 640, .height = 400, .high_dpi = true, .sample_count = 4, .resizable = true};
  ASSERT_TRUE(gfx::run(config, [&] {
    ++frame;
    gfx::clear_background(gfx::colour_bytes(30, 20, 50));
    if (frame == 3) {
      size = {gfx::screen_width(), gfx::screen_height()};
      geometry = window_geometry();
      // Started without waiting, because the frames must go on running to receive the input it
      // sends.
      driver = os::start("xdotool", {"search", "--sync", "--name", std::string("^") + TITLE + "$", "windowfocus",
                                     "--sync", "%1", "mousemove", "--window", "%1", "100", "50", "click", "1",
                                     "key", "Escape"});
    }
    // Only the first press is kept, so a later one cannot overwrite the position.
    if (gfx::mouse_pressed() && !clicked) {
      clicked = true;
      click_at = gfx::mouse_position();
    }
    if (gfx::key_pressed(gfx::Key::Escape)) {
      escaped = true;
      last_key = gfx::last_key_pressed();
    }
    // Stay open until xdotool is done with the window.
    if (clicked && escaped && driver && waitpid(*driver, nullptr, WNOHANG) == *driver) driver.reset();
    // Ends when both inputs were seen and the child was reaped, or after 20 seconds.
    return !(clicked && escaped && !driver) && gfx::time() - start < 20;
  }));
  if (driver) {  // still waiting for a window it never found
    kill(*driver, SIGTERM);
    os::wait_exit(*driver);
  }

  EXPECT_EQ(size.x, 640);
  EXPECT_EQ(size.y, 400);
  EXPECT_NE(geometry.find("Geometry: 640x400"), std::string::npos) << geometry;  // found by its title
  ASSERT_TRUE(clicked);
  EXPECT_EQ(click_at.x, 100);
  EXPECT_EQ(click_at.y, 50);
  ASSERT_TRUE(escaped);
  EXPECT_EQ(last_key, gfx::Key::Escape);
}
