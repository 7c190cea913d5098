#!/usr/bin/env bash
# The whole test suite on a fresh machine: dependencies, build, every test label, the unit tests
# built with clang and libc++, then the unit and loopback-service tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, the threaded ones under ThreadSanitizer, and
# each fuzz target briefly.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"

scripts/deps.sh

cmake --preset dev >/dev/null
cmake --build build/dev -j "$jobs"

# Drawing tests run headless on SDL's offscreen driver; the end-to-end tests get a real X server.
SDL_VIDEODRIVER=offscreen ctest --test-dir build/dev -LE 'e2e|delivery' -j "$jobs" --output-on-failure
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build/dev -L e2e --output-on-failure

# Production delivery: nginx (a child of each test, on loopback) serving the released files in
# front of the service, with whole update jobs and sign-ins through it.
ctest --test-dir build/dev -L delivery -j 4 --output-on-failure

# The whole project with clang and libc++, the Mac's C++ library, and its unit tests: what
# libstdc++ lets through and libc++ does not (an incomplete type in a container, a missing
# include) stops the Mac's first build.
cmake --preset libcxx >/dev/null
cmake --build build/libcxx -j "$jobs" --target unit_tests
SDL_VIDEODRIVER=offscreen ctest --test-dir build/libcxx -L unit -j "$jobs" --output-on-failure

# The desktop OpenGL 4.1 core back end (macOS's) on Mesa: only what its tests need, in windows on Xvfb.
cmake --preset gl41 >/dev/null
cmake --build build/gl41 -j "$jobs" --target gfx_render_test gfx_loop_test gfx_shader_test screen_pixel_test \
  portrait_render_test shell_screenshot_test
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build/gl41 -L gl41 -j "$jobs" --output-on-failure

cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan -L 'unit|net' -j "$jobs" --output-on-failure

# The tests whose code runs threads (label tsan: channels, download hashing, jobs, the hub
# poller, fonts prepared ahead), under ThreadSanitizer. Address randomisation off: the sanitizer
# needs its fixed memory layout whatever the kernel's randomisation settings.
cmake --preset tsan >/dev/null
setarch "$(uname -m)" -R cmake --build build/tsan -j "$jobs" --target tsan_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" setarch "$(uname -m)" -R \
  ctest --test-dir build/tsan -L tsan -j "$jobs" --output-on-failure

# Each libFuzzer target for a few seconds on its committed seeds (clang; see fuzz/run.sh).
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzz_targets -j "$jobs"
ctest --test-dir build/fuzz/fuzz -L unit -j "$jobs" --output-on-failure
