#!/usr/bin/env bash
# Runs one end-to-end script headless and checks its exit code.
# A script may say, in comment lines of its own:
#   # expect-exit: N      the exit code it must end with (default 0)
#   # args: ...           more options for the game (e.g. --ads offline)
#   # save: fresh         a new save file in a temporary folder (default: the in-memory store)
set -uo pipefail
game=$1
script=$2
want=$(sed -n 's/^# expect-exit: *\([0-9]*\).*/\1/p' "$script" | head -n1)
want=${want:-0}
args=$(sed -n 's/^# args: *//p' "$script" | head -n1)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if grep -q '^# save: fresh' "$script"; then args="$args --save-file $tmp/save.db"; fi
export SDL_AUDIODRIVER=dummy
# shellcheck disable=SC2086
"$game" --headless --script "$script" $args
got=$?
if [ "$got" -ne "$want" ]; then
  echo "run-script: $script exited $got, expected $want" >&2
  exit 1
fi
echo "run-script: $script exited $got as expected"
