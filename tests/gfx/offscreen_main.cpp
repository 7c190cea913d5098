// Runs the whole test program inside one frame of an offscreen window, so every test has a GL
// context. SDL's offscreen driver needs no X server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/window.hpp"
#include "support_window.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The GL driver is unloaded with the window, and the few blocks it keeps for the process can
// then no longer be told apart; leaks are checked while it is still loaded instead (below).
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  int result = 1;
  const gfx::WindowConfig config{.title = "gfx tests", .width = gfx_test::WIDTH, .height = gfx_test::HEIGHT,
                                 .vsync = false};
  if (!gfx::run(config, [&] {
        result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
        if (__lsan_do_recoverable_leak_check() != 0) result = 1;
#endif
        return false;
      }))
    return 2;
  return result;
}
