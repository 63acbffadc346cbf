#!/usr/bin/env bash
# Runs the kill tests with many more kills than CI does and prints their summaries and failures.
#   bench/store/kill_soak.sh [KILLS_PER_TEST] [BUILD_DIR] [CPUS] [SEED]
# CPUS (e.g. 0,1) pins the run to those cores with taskset, to mimic a small CI machine; start
# some load beside it to check the verdict does not depend on it. SEED draws other kill points.
# The window in milliseconds is bench_store_kill's (see bench/README.md).
set -euo pipefail
kills=${1:-1000}
build=${2:-"$(cd "$(dirname "$0")/../.." && pwd)/build"}
cpus=${3:-}
seed=${4:-}
test_bin="$build/tests/platform/store/test_store_kill"
[ -x "$test_bin" ] || { echo "kill_soak: $test_bin not built" >&2; exit 1; }
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi
log=$(mktemp /tmp/kill_soak.XXXXXX.log)
echo "kill_soak: $kills kills per test${cpus:+, on cpus $cpus}; full output in $log"
status=0
if [ -n "$seed" ]; then export GD_KILL_SEED="$seed"; fi
GD_KILL_RUNS="$kills" "${pin[@]}" "$test_bin" --gtest_filter='StoreKill.*' >"$log" 2>&1 || status=$?
grep -E '^\[ +(kill|FAILED|OK) |Failure|before the kill|landed in part|never wrote|without the' "$log" || true
exit "$status"
