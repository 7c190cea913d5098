// Runs the portrait's graphics tests inside one frame of an offscreen window as large as the
// portrait, so that its texture can be shown 1:1 and read back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/window.hpp"
#include "portrait/portrait.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  int result = 1;
  const gfx::WindowConfig config{.title = "portrait tests", .width = portrait::SIZE, .height = portrait::SIZE,
                                 .vsync = false};
  if (!gfx::run(config, [&] {
        result = RUN_ALL_TESTS();
        return false;
      }))
    return 2;
  return result;
}
