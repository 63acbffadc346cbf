#!/usr/bin/env bash
# Kills the game during bursts of purchases many more times than CI does and prints the figures.
#   bench/purchases/purchase_kill_soak.sh [KILLS] [BUILD_DIR] [CPUS] [SEED]
# CPUS (e.g. 0,1) pins the run to those cores with taskset, to mimic a small CI machine.
set -euo pipefail
kills=${1:-600}
build=${2:-"$(cd "$(dirname "$0")/../.." && pwd)/build"}
cpus=${3:-}
seed=${4:-}
tool="$build/bench/purchases/bench_purchase_kill"
game="$build/src/garage-drive"
for f in "$tool" "$game"; do [ -x "$f" ] || { echo "purchase_kill_soak: $f not built" >&2; exit 1; }; done
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi
"${pin[@]}" "$tool" "$game" "$kills" $seed
