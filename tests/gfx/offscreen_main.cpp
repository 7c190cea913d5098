// The gfx tests, each inside one frame of an offscreen window of the test window's size.
#include "support/offscreen_tests.hpp"
#include "support_window.hpp"

int main(int argc, char** argv) {
  return test_support::run_tests_offscreen(argc, argv, "gfx tests", gfx_test::WIDTH, gfx_test::HEIGHT);
}
