#!/bin/sh
# Headless play opens no GL context, so it leaves the shader cache alone.
game=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'set carsel int 5\nload-scene 1\nframes 30\nload-scene 0\nframes 30\n' >"$dir/drive.gd"
XDG_CACHE_HOME="$dir/cache" "$game" --headless --script "$dir/drive.gd" >/dev/null || exit 1
if [ -e "$dir/cache" ]; then
    echo "a headless run wrote to the cache folder:"
    find "$dir/cache"
    exit 1
fi
