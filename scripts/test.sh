#!/usr/bin/env bash
# The whole test suite on a fresh machine: dependencies, build, every test label, then the unit
# and loopback-service tests again under AddressSanitizer + UndefinedBehaviorSanitizer, and each
# fuzz target briefly.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"

scripts/deps.sh

cmake --preset dev >/dev/null
cmake --build build/dev -j "$jobs"

# Drawing tests run headless on SDL's offscreen driver; the end-to-end tests get a real X server.
SDL_VIDEODRIVER=offscreen ctest --test-dir build/dev -LE e2e -j "$jobs" --output-on-failure
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build/dev -L e2e --output-on-failure

cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan -L 'unit|net' -j "$jobs" --output-on-failure

# Each libFuzzer target for a few seconds on its committed seeds (clang; see fuzz/run.sh).
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzz_targets -j "$jobs"
ctest --test-dir build/fuzz/fuzz -L unit -j "$jobs" --output-on-failure
