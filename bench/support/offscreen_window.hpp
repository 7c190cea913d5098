#pragma once
// The frame benchmarks' program: Google Benchmark's registered runs inside SDL's offscreen
// window of the launcher's size, so a GL context is current while they draw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include "platform/gfx/gfx.hpp"

namespace bench {

// Runs `body` once in the window; `body` calls benchmark::RunSpecifiedBenchmarks.
inline int in_offscreen_window(int argc, char** argv, const char* title, const std::function<void()>& body) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  const gfx::WindowConfig config{.title = title, .width = 1000, .height = 600, .vsync = false};
  gfx::run(config, [&] {
    body();
    return false;
  });
  benchmark::Shutdown();
  return 0;
}
}  // namespace bench
