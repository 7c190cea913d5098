#!/usr/bin/env bash
# Runs the launcher against the local development game service, from a fresh machine:
# installs what is missing, builds, prepares a development data folder with a demo release when
# there is none, starts quillmere-service in the background and stops it once the launcher has
# exited (and any newer launcher it handed the player over to).
# Extra arguments go to the launcher (for example --preview-ready 2000x1200).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
build="$here/build/dev"
data="$build/service-data"

no_display() {
  echo "run: $1" >&2
  echo "     The launcher opens a window: start this from a desktop session (or set DISPLAY)." >&2
  echo "     For checks without a screen: xvfb-run -a scripts/run.sh" >&2
  exit 1
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  no_display "there is no display to open the launcher's window on (DISPLAY is not set)."
fi

scripts/deps.sh
if [ -n "${DISPLAY:-}" ] && ! xdpyinfo >/dev/null 2>&1; then
  no_display "the display $DISPLAY cannot be opened."
fi

cmake --preset dev >/dev/null
cmake --build build/dev -j "$(nproc)" --target quillmere-launcher quillmere-service quillmere-release quillmere

if [ ! -f "$data/releases/macos-arm64.json" ]; then
  scripts/demo_release.sh --build "$build" --data "$data" --no-build
else
  # A demo release expires as every release does (14 days on): it is signed again with this
  # tree's development key at every start, so the launcher never meets an expired one. The
  # service itself never holds the release key.
  "$build/quillmere-release" refresh --data "$data" --key "$build/dev-keys/release.key" ||
    echo "run.sh: the demo release in $data could not be refreshed; the launcher refuses it once it has expired" >&2
fi

# The development service origin is https://127.0.0.1 on the tree's QUILLMERE_DEV_PORT.
port="$(sed -n 's/^QUILLMERE_DEV_PORT:STRING=//p' "$build/CMakeCache.txt")"
log="$build/service.log"
"$build/quillmere-service" --port "$port" --data "$data" >"$build/service.out" 2>"$log" &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT

listening=0
for _ in $(seq 1 100); do
  if grep -q "listening on" "$build/service.out" 2>/dev/null; then
    listening=1
    break
  fi
  kill -0 "$service" 2>/dev/null || break
  sleep 0.1
done
if ((!listening)); then
  echo "run: the development service did not start on port $port: $(tail -n 1 "$log" 2>/dev/null)" >&2
  echo "     (its log: $log)" >&2
  exit 1
fi

# Every process of this run carries the mark in its environment (the launcher reads none of it).
mark="QUILLMERE_RUN=$$-$(date +%s%N)"

# Whether a launcher of this run still runs: a launcher that installs a newer one hands the
# player over and ends before it, and the new one needs the service too. The game does not.
launcher_runs() {
  local environ pid exe
  for environ in /proc/[0-9]*/environ; do
    grep -qzxF -- "$mark" "$environ" 2>/dev/null || continue
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    exe="$(readlink "/proc/$pid/exe" 2>/dev/null)" || continue
    exe="${exe% (deleted)}"
    case "${exe##*/}" in
      quillmere-launcher | QuillmereLauncher) return 0 ;;
    esac
    # The stand-alone launcher in the install root is named by its digest.
    [[ "${exe##*/}" =~ ^[0-9a-f]{64}$ ]] && return 0
  done
  return 1
}

echo "run: development service on https://127.0.0.1:$port (log: $log). Create an account on the sign-in page." >&2
env "$mark" "$build/quillmere-launcher" "$@" || true
while launcher_runs; do
  sleep 1
done
