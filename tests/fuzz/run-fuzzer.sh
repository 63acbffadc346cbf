#!/usr/bin/env bash
# Runs one fuzzer on a copy of its seed folders, so new inputs never land in the source tree.
#   run-fuzzer.sh FUZZER SEED_FOLDER... [-- libFuzzer options...]
# Seed folders are read recursively (the end-to-end scripts serve as seeds as they stand).
# With no options it runs 20 s. A finding is copied to ./fuzz-findings/ and the script fails.
set -uo pipefail
fuzzer=$1
shift
seeds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  seeds+=("$1")
  shift
done
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- -max_total_time=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
n=0
for folder in "${seeds[@]}"; do
  while IFS= read -r -d '' file; do
    n=$((n + 1))
    cp "$file" "$work/corpus/$n-$(basename "$file")"
  done < <(find "$folder" -type f ! -name '*.sh' -print0)
done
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
