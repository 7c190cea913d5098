#!/usr/bin/env bash
# The performance report: builds the optimised `bench` preset and prints, side by side with their
# targets, the figure build time, download-verify-install of a 128 MiB artifact over loopback
# HTTPS next to curl + sha256sum and OpenSSL's SHA-256, the launcher's start-up time to its first
# frame, its ready-state frame CPU time, its CPU use over 10 s with the window shown and minimised,
# and its memory in the ready state and during an update.
# Not part of scripts/test.sh: run it on demand, on an otherwise quiet machine.
#
#   scripts/bench.sh [BUILD_DIR]   (default build/bench)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
build="${1:-$here/build/bench}"

scripts/deps.sh >/dev/null
# The bench build's development service gets a port of its own, clear of scripts/run.sh's.
cmake --preset bench -B "$build" -DQUILLMERE_DEV_PORT=47830 >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_report >/dev/null

# The launcher runs in a real window on a virtual X display, as on a desktop (SDL's offscreen
# driver never throttles the swap, which would inflate its memory); the report starts the
# development service and everything else itself.
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/report/bench_report"
