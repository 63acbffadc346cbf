#!/usr/bin/env bash
# Runs one fuzzer on a copy of its seed corpus, so new inputs never land in the source tree.
#   run-fuzzer.sh FUZZER CORPUS [libFuzzer options...]
# With no options it runs 20 s. A finding is copied to ./fuzz-findings/ and the script fails.
set -uo pipefail
fuzzer=$1
corpus=$2
shift 2
[ $# -gt 0 ] || set -- -max_total_time=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cp -r "$corpus"/. "$work/corpus/"
# A fixed seed makes a test run repeatable; later options override it.
"$fuzzer" -seed=1 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" 2>"$work/log"
rc=$?
tail -n 30 "$work/log"
if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  mkdir -p fuzz-findings
  cp "$work"/artifacts/* fuzz-findings/ 2>/dev/null
  echo "run-fuzzer: $(basename "$fuzzer") found a fault (exit $rc); inputs in $PWD/fuzz-findings" >&2
  exit 1
fi
