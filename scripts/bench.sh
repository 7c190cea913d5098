#!/usr/bin/env bash
# The performance report: builds the optimised `bench` preset and prints, side by side with their
# targets, the figure build time, download-verify-install of a 128 MiB artifact over loopback
# HTTPS next to curl + sha256sum and OpenSSL's SHA-256, the launcher's start-up time to its first
# frame, its ready-state frame CPU time, its CPU use over 10 s with the window shown and minimised,
# its memory in the ready state and during an update, and game updates through the bundle index
# next to whole-zip updates (delta).
# Not part of scripts/test.sh: run it on demand, on an otherwise quiet machine.
#
#   scripts/bench.sh [SECTION...] [--one-way-ms=N] [--mbit=N] [BUILD_DIR]
#     sections: person download launcher delta (default all, in build/bench); the delta section
#     runs its updates over loopback and again over a modelled home line, by default 25 ms each
#     way and 50 Mbit/s shared by all connections.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
build="$here/build/bench"
sections=()
for arg in "$@"; do
  case "$arg" in
    person|download|launcher|delta) sections+=("$arg") ;;
    --one-way-ms=*) export QUILLMERE_LINE_ONE_WAY_MS="${arg#*=}" ;;
    --mbit=*) export QUILLMERE_LINE_MBIT="${arg#*=}" ;;
    *) build="$arg" ;;
  esac
done

scripts/deps.sh >/dev/null
# The bench build's development service gets a port of its own, clear of scripts/run.sh's.
cmake --preset bench -B "$build" -DQUILLMERE_DEV_PORT=47830 >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_report >/dev/null

# The delta section's large executable, rebuilt: the launcher (optimised, with its debug
# information, as a game ships it to its crash reporter) built from two commits of this project,
# each once from that commit's sources and kept in the build folder.
delta_executable() {
  local commit="$1" out="$build/delta-exe-$1"
  if [ ! -x "$out/build/bench/quillmere-launcher" ]; then
    rm -rf "$out" && mkdir -p "$out"
    git -C "$here" archive "$commit" | tar -x -C "$out"
    (cd "$out" && cmake --preset bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=OFF \
        >/dev/null 2>&1 && cmake --build build/bench -j "$(nproc)" --target quillmere-launcher >/dev/null 2>&1) ||
      { echo "bench.sh: cannot build the launcher of commit $commit" >&2; exit 1; }
  fi
  echo "$out/build/bench/quillmere-launcher"
}
if ((${#sections[@]} == 0)) || [[ " ${sections[*]} " == *" delta "* ]]; then
  QUILLMERE_DELTA_BASE_EXE="$(delta_executable 9c0d57b)"
  QUILLMERE_DELTA_NEW_EXE="$(delta_executable 82cf7aa)"
  export QUILLMERE_DELTA_BASE_EXE QUILLMERE_DELTA_NEW_EXE
fi

# The launcher runs in a real window on a virtual X display, as on a desktop (SDL's offscreen
# driver never throttles the swap, which would inflate its memory); the report starts the
# development service and everything else itself.
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/report/bench_report" "${sections[@]}"
