#!/usr/bin/env bash
# The development build's browser command: opens the sign-in page in a browser that works for
# whoever runs the launcher, and where none can be opened prints the address instead, so that it
# can be opened in any browser on this machine. The launcher starts it with the address as the
# only argument and does not wait for it; it goes on waiting for the sign-in callback while this
# runs and after it has ended, and only a non-zero exit reads as "Could not open your web
# browser.". So once the address is known to be good, every way out below ends with 0.
#
#   dev_browser.sh [--trust CERT.pem]... URL
#
# In order of preference:
#   - not root: xdg-open (the desktop's browser, or $BROWSER);
#   - root through sudo: the desktop user's browser, run as that user with their display;
#   - root with $BROWSER set: xdg-open, which hands the address to it;
#   - root: chromium with --no-sandbox (it refuses to run as root without it) in a throw-away
#     profile, removed when chromium ends; the keys of the --trust certificates (the development
#     CA and server certificate) are accepted in that profile only;
#   - none of these: the address on standard error, that is the terminal that ran scripts/run.sh.
set -uo pipefail

trust=()
while [ "${1-}" = --trust ]; do
  [ $# -ge 2 ] || exit 2
  trust+=("$2")
  shift 2
done
if [ $# -ne 1 ]; then
  echo "usage: dev_browser.sh [--trust CERT.pem]... URL" >&2
  exit 2
fi
url="$1"
# Only a web address, printable and without spaces: nothing that a browser could take for one
# of its options, nor that could break the line it is printed on.
if ! LC_ALL=C bash -c '[[ "$1" =~ ^https?://[!-~]+$ ]]' _ "$url"; then
  echo "dev_browser.sh: not a web address" >&2
  exit 2
fi

profile=""
child=""
cleanup() {
  if [ -n "$child" ]; then
    kill "$child" 2>/dev/null
    wait "$child" 2>/dev/null
  fi
  [ -z "$profile" ] || rm -rf -- "$profile"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a browser in the background and waits for it, so that a signal ends this script (and
# with the trap above the browser and its profile) at once.
run_browser() {
  "$@" </dev/null >/dev/null 2>&1 &
  child=$!
  wait "$child"
  local status=$?
  child=""
  return "$status"
}

has_display() { [ -n "${DISPLAY-}" ] || [ -n "${WAYLAND_DISPLAY-}" ]; }

# The browser of the user who started scripts/run.sh with sudo, as that user, with their
# display and session bus and nothing else of root's environment but PATH and LANG.
desktop_users_browser() {
  local user="${SUDO_USER-}" entry uid home runtime
  [ -n "$user" ] && [ "$user" != root ] && has_display || return 1
  command -v runuser >/dev/null 2>&1 || return 1
  entry="$(getent passwd -- "$user")" || return 1
  IFS=: read -r _ _ uid _ _ home _ <<<"$entry"
  [ "$uid" != 0 ] || return 1
  [ -z "${SUDO_UID-}" ] || [ "$SUDO_UID" = "$uid" ] || return 1

  local env=(HOME="$home" USER="$user" LOGNAME="$user" PATH="${PATH:-/usr/bin:/bin}")
  [ -z "${LANG-}" ] || env+=(LANG="$LANG")
  [ -z "${DISPLAY-}" ] || env+=(DISPLAY="$DISPLAY")
  [ -z "${WAYLAND_DISPLAY-}" ] || env+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
  # Only the user's own X authority file; their X clients find it in HOME otherwise.
  if [ -n "${XAUTHORITY-}" ] && [ "$(stat -c %u -- "$XAUTHORITY" 2>/dev/null)" = "$uid" ]; then
    env+=(XAUTHORITY="$XAUTHORITY")
  fi
  runtime="/run/user/$uid"
  if [ -d "$runtime" ] && [ "$(stat -c %u -- "$runtime")" = "$uid" ]; then
    env+=(XDG_RUNTIME_DIR="$runtime")
    [ ! -S "$runtime/bus" ] || env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
  fi
  run_browser runuser -u "$user" -- env -i "${env[@]}" xdg-open "$url"
}

# The base64 SHA-256 digests of the certificates' public keys, comma-separated.
trusted_keys() {
  local cert digest keys=""
  for cert in "${trust[@]}"; do
    digest="$(openssl x509 -in "$cert" -pubkey -noout | openssl pkey -pubin -outform DER |
      openssl dgst -sha256 -binary | openssl base64 -A)" || continue
    [ -n "$digest" ] && keys="${keys:+$keys,}$digest"
  done
  printf '%s' "$keys"
}

chromium_as_root() {
  local browser="" name keys
  has_display || return 1
  for name in chromium chromium-browser google-chrome-stable google-chrome; do
    browser="$(command -v "$name" 2>/dev/null)" && break
  done
  [ -n "$browser" ] || return 1
  # A fresh, private folder per sign-in (mktemp: a random name, mode 700).
  profile="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-browser.XXXXXXXXXX")" || {
    profile=""
    return 1
  }
  local flags=(--no-sandbox "--user-data-dir=$profile" --no-first-run --no-default-browser-check
    --password-store=basic --new-window)
  keys="$(trusted_keys)"
  [ -z "$keys" ] || flags+=("--ignore-certificate-errors-spki-list=$keys")
  run_browser "$browser" "${flags[@]}" "$url"
  local status=$?
  rm -rf -- "$profile"
  profile=""
  return "$status"
}

print_address() {
  local who
  who="$(id -un 2>/dev/null || id -u)"
  {
    echo "sign-in: no web browser could be opened for $who here. To sign in, open this address"
    echo "         in a web browser on this machine (the launcher waits for five minutes):"
    echo
    printf '    %s\n' "$url"
    echo
    if ((${#trust[@]})); then
      echo "         Its certificate comes from the development CA of this build, which browsers do"
      echo "         not know: accept the warning, or import ${trust[0]}."
    fi
  } >&2
}

if [ "$(id -u)" -ne 0 ]; then
  run_browser xdg-open "$url" && exit 0
else
  desktop_users_browser && exit 0
  if [ -n "${BROWSER-}" ]; then
    run_browser xdg-open "$url" && exit 0
  fi
  chromium_as_root && exit 0
fi
print_address
exit 0
