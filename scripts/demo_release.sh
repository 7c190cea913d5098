#!/usr/bin/env bash
# Builds the demo release into a data folder of the development game service:
#   - the stand-in game as Quillmere.app (Info.plist, icon, sealed with the bundle key), zipped;
#   - the launcher executable as the release's stand-alone launcher;
#   - the manifest, signed with the release key;
#   - status and news documents, unless the folder has them already (the service keeps the players'
#     accounts in its own database there).
#
#   scripts/demo_release.sh [--build DIR] [--data DIR] [--version TEXT] [--revision N]
#                           [--launcher-build N] [--account NAME] [--no-build]
#
# --build    a configured build tree (default build/dev); its development keys sign the release
# --data     the service data folder (default <build>/service-data)
# --revision defaults to the current time in seconds, so every new demo release is newer than the
#            last one a launcher has cached
# --account  adds a player account; the password is asked for (or read as one line from stdin)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build="$here/build/dev"
data=""
version="1.0.0"
revision="$(date +%s)"
launcher_build=""
account=""
compile=1

usage() {
  echo "usage: scripts/demo_release.sh [--build DIR] [--data DIR] [--version TEXT] [--revision N]" >&2
  echo "                               [--launcher-build N] [--account NAME] [--no-build]" >&2
  exit 2
}

while (($#)); do
  case "$1" in
    --build) build="$(cd "${2:?}" && pwd)"; shift 2 ;;
    --data) data="${2:?}"; shift 2 ;;
    --version) version="${2:?}"; shift 2 ;;
    --revision) revision="${2:?}"; shift 2 ;;
    --launcher-build) launcher_build="${2:?}"; shift 2 ;;
    --account) account="${2:?}"; shift 2 ;;
    --no-build) compile=0; shift ;;
    *) usage ;;
  esac
done
data="${data:-$build/service-data}"

# The release ships this tree's launcher, so it must name that launcher's own build: a release
# claiming a newer build than the binary it ships would make the launcher install and restart
# that binary again and again.
tree_build="$(sed -n 's/^QUILLMERE_LAUNCHER_BUILD:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
if [ -z "$tree_build" ]; then
  echo "demo_release: $build is not a configured build tree; configure it first" >&2
  exit 1
fi
launcher_build="${launcher_build:-$tree_build}"
if [ "$launcher_build" -gt "$tree_build" ]; then
  echo "demo_release: the launcher in $build is build $tree_build; a release of launcher build $launcher_build" >&2
  echo "              needs a launcher of that build (configure a tree with -DQUILLMERE_LAUNCHER_BUILD=$launcher_build)" >&2
  exit 2
fi

if ((compile)); then
  cmake --build "$build" --target quillmere quillmere-release quillmere-launcher >&2
fi

release_tool="$build/quillmere-release"
game="$build/quillmere"
launcher="$build/quillmere-launcher"
icon="$build/generated/Quillmere.icns"
bundle_key="$build/dev-keys/bundle.key"
release_key="$build/dev-keys/release.key"
for needed in "$release_tool" "$game" "$launcher" "$icon" "$bundle_key" "$release_key"; do
  if [ ! -f "$needed" ]; then
    echo "demo_release: $needed is missing; configure and build $build first" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

app="$work/Quillmere.app"
"$release_tool" bundle game --executable "$game" --icon "$icon" --version "$version" --out "$app"
"$release_tool" seal "$app" --key "$bundle_key"
"$release_tool" publish --data "$data" --game-bundle "$app" --launcher "$launcher" \
  --version "$version" --revision "$revision" --launcher-build "$launcher_build" --key "$release_key"

# Documents someone may have edited are kept.
[ -f "$data/status.json" ] || cp "$here/service/demo/status.json" "$data/status.json"
[ -f "$data/news.json" ] || cp "$here/service/demo/news.json" "$data/news.json"

if [ -n "$account" ]; then
  if [ -t 0 ]; then
    read -rsp "Password for $account: " password
    echo >&2
  else
    IFS= read -r password
  fi
  printf '%s\n' "$password" | "$release_tool" account "$data" "$account"
fi

echo "demo_release: Quillmere $version (revision $revision, launcher build $launcher_build) is in $data" >&2
