#!/usr/bin/env bash
# Runs the kill tests with many more kills than CI does and prints the measured windows.
#   bench/store/kill_soak.sh [KILLS_PER_TEST] [BUILD_DIR] [CPUS]
# CPUS (e.g. 0,1) pins the run to those cores with taskset, to mimic a small CI machine; start
# some load beside it to see how the window holds up under contention.
set -euo pipefail
kills=${1:-1000}
build=${2:-"$(cd "$(dirname "$0")/../.." && pwd)/build"}
cpus=${3:-}
test_bin="$build/tests/platform/store/test_store_kill"
[ -x "$test_bin" ] || { echo "kill_soak: $test_bin not built" >&2; exit 1; }
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi
log=$(mktemp /tmp/kill_soak.XXXXXX.log)
echo "kill_soak: $kills kills per test${cpus:+, on cpus $cpus}; full output in $log"
status=0
GD_KILL_RUNS="$kills" "${pin[@]}" "$test_bin" --gtest_filter='StoreKill.*' >"$log" 2>&1 || status=$?
grep -E '^\[ +(kill|FAILED|OK) |Failure|acknowledged .* before the kill' "$log" || true
exit "$status"
