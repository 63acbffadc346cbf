#!/usr/bin/env bash
# Installs the build into a fresh prefix, as a packager would, and checks what a desktop, a
# software centre and a player find there: the game starts from the prefix, its desktop entry and
# metainfo pass the freedesktop validators and point at each other, and every icon is the size its
# folder says.
# usage: check_install.sh BUILD_DIR APP_ID VERSION
set -uo pipefail
build=$1 app_id=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "install: $*" >&2
  failures=$((failures + 1))
}

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "install: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log" >&2
  echo "install: cmake --install failed" >&2
  exit 1
fi

# The game, run from the prefix in another folder with a home of its own: a file it read from
# the source or build tree, or from the current folder, would be missing here.
game="$prefix/bin/garage-drive"
if [ ! -x "$game" ]; then
  fail "bin/garage-drive is missing or not executable"
else
  [ "$("$game" --version)" = "garage-drive $version" ] || fail "--version says '$("$game" --version)'"
  mkdir -p "$prefix/home"
  (cd / && HOME="$prefix/home" XDG_DATA_HOME= XDG_CACHE_HOME= SDL_AUDIODRIVER=dummy \
    "$game" --headless --frames 30 >"$prefix/run.log" 2>&1) ||
    { cat "$prefix/run.log" >&2; fail "the installed game did not run 30 headless frames"; }
fi

desktop="$prefix/share/applications/$app_id.desktop"
if [ ! -f "$desktop" ]; then
  fail "share/applications/$app_id.desktop is missing"
else
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry runs '$exec_name', which is not in bin/"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = "$app_id" ] || fail "the desktop entry's icon is '$icon', not $app_id"
  grep -qx 'Categories=.*Game;.*' "$desktop" || fail "the desktop entry is not in the Game category"
fi

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [ ! -f "$metainfo" ]; then
  fail "share/metainfo/$app_id.metainfo.xml is missing"
else
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
fi

# A PNG's width and height are the two big-endian words after its IHDR tag, at byte 16.
png_size() { od -An -j16 -N8 -tu1 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ ! -f "$png" ]; then
    fail "the ${size}px icon is missing"
  elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
    fail "the icon in ${size}x${size}/ is $(png_size "$png")"
  fi
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" 2>/dev/null ||
  fail "the scalable icon is missing"
grep -q 'MIT License' "$prefix/share/doc/garage-drive/LICENSE" 2>/dev/null || fail "the licence is not installed"

if [ "$failures" -gt 0 ]; then
  echo "install: $failures check(s) failed" >&2
  exit 1
fi
echo "install: the installed tree in a fresh prefix passed every check"
