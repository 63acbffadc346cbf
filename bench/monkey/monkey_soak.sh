#!/usr/bin/env bash
# Plays the monkey for many presses under the sanitizer build, one seed per job in parallel, and
# prints each job's figures and the total. Any sanitizer report or broken rule is a finding.
#   bench/monkey/monkey_soak.sh [TOTAL_PRESSES] [JOBS] [FIRST_SEED] [BUILD_DIR]
# Defaults: 1000000 presses over 8 jobs from seed 1 in build-debug (cmake --preset debug &&
# cmake --build build-debug). A finding names its seed: rerun it alone with
#   BUILD_DIR/bench/monkey/bench_monkey SEED PRESSES
set -uo pipefail
total=${1:-1000000}
jobs=${2:-8}
first=${3:-1}
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=${4:-"$root/build-debug"}
bin="$build/bench/monkey/bench_monkey"
[ -x "$bin" ] || { echo "monkey_soak: $bin not built" >&2; exit 1; }
logs=$(mktemp -d "${TMPDIR:-/tmp}/monkey_soak.XXXXXX")
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export SDL_AUDIODRIVER=dummy
per=$(( (total + jobs - 1) / jobs ))
echo "monkey_soak: $total presses as $jobs seeds x $per from seed $first; logs in $logs"
start=$(date +%s)
pids=()
for ((i = 0; i < jobs; ++i)); do
    seed=$((first + i))
    "$bin" "$seed" "$per" >"$logs/seed$seed.log" 2>&1 &
    pids+=($!)
done
findings=0
for ((i = 0; i < jobs; ++i)); do
    seed=$((first + i))
    wait "${pids[$i]}"
    rc=$?
    if [ "$rc" -eq 0 ] && ! tail -n 1 "$logs/seed$seed.log" | grep -q "done:"; then rc=1; fi
    if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$logs/seed$seed.log"; then rc=1; fi
    if [ "$rc" -ne 0 ]; then
        findings=$((findings + 1))
        echo "seed $seed: FINDING (exit $rc), see $logs/seed$seed.log"
        grep -m 3 -E 'FINDING|press [0-9]+, frame|ERROR:|runtime error:' "$logs/seed$seed.log"
    else
        tail -n 1 "$logs/seed$seed.log"
    fi
done
presses=$(grep -hoE '^seed [0-9]+ (done|at|FINDING): [0-9]+ presses' "$logs"/seed*.log |
    awk '{ n[$2] = $4 } END { s = 0; for (k in n) s += n[k]; print s }')
echo "monkey_soak: $presses presses in $(( $(date +%s) - start )) s, $findings findings"
[ "$findings" -eq 0 ]
