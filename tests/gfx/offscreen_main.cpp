// Runs the whole test program inside one frame of an offscreen window, so every test has a GL
// context. SDL's offscreen driver needs no X server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/window.hpp"
#include "support_window.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  int result = 1;
  const gfx::WindowConfig config{.title = "gfx tests", .width = gfx_test::WIDTH, .height = gfx_test::HEIGHT,
                                 .vsync = false};
  if (!gfx::run(config, [&] {
        result = RUN_ALL_TESTS();
        return false;
      }))
    return 2;
  return result;
}
