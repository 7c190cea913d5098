#!/usr/bin/env bash
# Installs the Debian packages (and the npm browser driver) the build and tests need.
# Idempotent: packages already present are skipped, and nothing is fetched when all are there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld-14 llvm-14
  clang-16 libc++-16-dev libc++abi-16-dev googletest
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libx11-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libpng-dev libcurl4-openssl-dev libssl-dev openssl curl
  nlohmann-json3-dev libarchive-dev libplist-dev libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev glslang-tools libopengl-dev libglx-mesa0
  libzstd-dev zstd
  nginx wrk
  xvfb xdotool x11-utils xdg-utils chromium nodejs zip unzip
)
# npm may already come from elsewhere than Debian; only ask for Debian's when there is none.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The browser test driver; it uses Debian's chromium, never a downloaded browser.
if [ ! -d "$here/tests/browser/node_modules/playwright-core" ]; then
  (cd "$here/tests/browser" && npm install --no-audit --no-fund --silent >&2)
fi
