#!/usr/bin/env bash
# Runs the launcher against the local development game service, from a fresh machine:
# installs what is missing, builds, prepares a development data folder with a demo release when
# there is none, starts quillmere-service in the background and stops it when the launcher exits.
# Extra arguments go to the launcher (for example --preview-ready 2000x1200).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
build="$here/build/dev"
data="$build/service-data"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display. Start the launcher from a desktop session (or set DISPLAY), for example:" >&2
  echo "     xvfb-run -a scripts/run.sh   # invisible, for checks only" >&2
  exit 1
fi

scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build build/dev -j "$(nproc)" --target quillmere-launcher quillmere-service quillmere-release quillmere

if [ ! -f "$data/releases/macos-arm64.json" ]; then
  scripts/demo_release.sh --build "$build" --data "$data" --no-build
fi

port="$(sed -n 's/.*"\(https:\/\/127\.0\.0\.1:\)\([0-9]*\)".*/\2/p' "$build/generated/build_settings.inc" | head -n 1)"
log="$build/service.log"
"$build/quillmere-service" --port "$port" --data "$data" >"$build/service.out" 2>"$log" &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  grep -q "listening on" "$build/service.out" 2>/dev/null && break
  if ! kill -0 "$service" 2>/dev/null; then
    echo "run: the development service did not start; see $log" >&2
    exit 1
  fi
  sleep 0.1
done

echo "run: development service on https://127.0.0.1:$port (log: $log). Create an account on the sign-in page." >&2
"$build/quillmere-launcher" "$@"
