#pragma once
// The main of a graphics test program: every test runs inside the first frame of one window on
// SDL's offscreen driver (no X server needed; the desktop GL build's on X), so each test has a
// GL context.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/window.hpp"
#include "video_driver.hpp"

namespace test_support {

// The tests' exit status, or 2 when the window cannot be opened.
inline int run_tests_offscreen(int argc, char** argv, const char* title, int width, int height) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery at build time) needs no window, nor an X server.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  int result = 1;
  const gfx::WindowConfig config{.title = title, .width = width, .height = height, .vsync = false};
  if (!gfx::run(config, [&] {
        result = RUN_ALL_TESTS();
        return false;
      }))
    return 2;
  return result;
}

}  // namespace test_support
