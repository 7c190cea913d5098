// The portrait's graphics tests, inside one frame of an offscreen window as large as the
// portrait at 1 pixel per figure unit, so that its texture can be shown 1:1 and read back.
#include "portrait/portrait.hpp"
#include "support/offscreen_tests.hpp"

int main(int argc, char** argv) {
  return test_support::run_tests_offscreen(argc, argv, "portrait tests", portrait::WIDTH, portrait::SIZE);
}
