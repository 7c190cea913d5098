#!/usr/bin/env bash
# Runs one fuzz target for a while on its committed seeds; new finds go to a work folder.
#   fuzz/run.sh PROGRAM SEEDS WORK SECONDS [libFuzzer options...]
# Fails when the fuzzer finds a crash, a leak, undefined behaviour or a broken promise; the
# input that did it is left in WORK.findings as crash-*, leak-* or timeout-*.
set -euo pipefail
program="$1" seeds="$2" work="$3" seconds="$4"
shift 4
mkdir -p "$work" "$work.findings"
exec "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -artifact_prefix="$work.findings/" -print_final_stats=1 "$@" "$work" "$seeds"
