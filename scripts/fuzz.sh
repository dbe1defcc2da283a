#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one in turn.
#   scripts/fuzz.sh [SECONDS] [TARGET ...]   default: 60 seconds for every target
# Targets: those listed in fuzz/CMakeLists.txt (the build writes their names
# to build-fuzz/fuzz/targets.txt); fuzz/<target>.dict, where present, gives a
# target words worth trying.
# ULV_FUZZ_RUNS=N also stops each target after N executions.
# Each run starts from the seeds in fuzz/corpus/<target> and keeps what it
# learns in build-fuzz/corpus/<target>; an input that crashes is kept in
# build-fuzz/crashes/ and the script fails. Logs: build-fuzz/logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")

# clang and its fuzzer and sanitizer runtimes are needed here only.
"$root/scripts/deps.sh" clang libclang-rt-14-dev

dir="$root/build-fuzz"
CXX=clang++ "$root/scripts/build.sh" "$dir" -DULV_FUZZ=ON -DULV_GUI=OFF -DULV_BENCH=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -- fuzz_targets
[ ${#targets[@]} -eq 0 ] && mapfile -t targets <"$dir/fuzz/targets.txt"
mkdir -p "$dir/crashes" "$dir/logs"

# The targets write their scratch files many thousand times a second: a
# memory-backed folder keeps that from waiting on the disk.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  log="$dir/logs/$t.log"
  echo "fuzz_$t: ${seconds}s"
  dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  status=0
  "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" ${ULV_FUZZ_RUNS:+-runs=$ULV_FUZZ_RUNS} "${dict[@]}" \
    -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/$t-" \
    "$dir/corpus/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "  ${runs:-?} executions, ${cov:-no coverage line}"
  else
    echo "  FAILED (exit $status) after ${runs:-?} executions; see $log" >&2
    grep -E 'ERROR|check failed|runtime error|SUMMARY' "$log" | head -5 >&2 || true
    failed=1
  fi
done
exit $failed
