#!/usr/bin/env bash
# Plays a script in the game's real window under a private Xvfb: the window opens, the frames
# run and `screenshot FILE` writes a PNG.
set -uo pipefail
game=$1
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
if ! command -v Xvfb >/dev/null; then
  if [ -n "${CI:-}" ]; then echo "window-script: Xvfb is missing" >&2; exit 1; fi
  echo "window-script: no Xvfb, skipped"
  exit 77
fi
# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 150); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then echo "window-script: Xvfb did not start" >&2; exit 1; fi
export DISPLAY=":$(head -n1 "$tmp/display")"
export SDL_AUDIODRIVER=dummy
printf 'frames 5\nscreenshot "%s/shot.png"\n' "$tmp" >"$tmp/play.gd"
"$game" --size 640x360 --script "$tmp/play.gd" || { echo "window-script: the game exited $?" >&2; exit 1; }
if ! head -c 8 "$tmp/shot.png" 2>/dev/null | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a"; then
  echo "window-script: no PNG was written" >&2
  exit 1
fi
echo "window-script: the window played the script and saved a PNG"
