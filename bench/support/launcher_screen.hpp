#pragma once
// The benchmarks that draw the launcher's screen: its pictures, fonts and figure loaded in the
// offscreen window first.
#include <optional>

#include "bench/support/offscreen_window.hpp"
#include "screen/observatory.hpp"

namespace bench {

// Every registered run with the launcher's screen loaded into `screen`, which is dropped while
// its textures' context still exists. Nothing runs when the screen cannot be loaded.
inline int with_launcher_screen(int argc, char** argv, const char* title, std::optional<screen::Observatory>& screen) {
  return in_offscreen_window(argc, argv, title, [&] {
    if (auto loaded = screen::Observatory::load()) {
      screen = std::move(*loaded);
      benchmark::RunSpecifiedBenchmarks();
    }
    screen.reset();
  });
}

}  // namespace bench
