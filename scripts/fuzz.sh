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

# The targets as fuzz/CMakeLists.txt lists them ("name:Source.cpp"), known
# before anything is built.
mapfile -t known < <(sed -n 's/^ *\([a-z_]*\):[A-Za-z]*\.cpp$/\1/p' "$root/fuzz/CMakeLists.txt")

usage() {
  cat <<TEXT
Uso: scripts/fuzz.sh [SEGUNDOS] [ALVO ...]
Instala o clang se faltar, compila os alvos de fuzzing (libFuzzer, com
AddressSanitizer e UndefinedBehaviorSanitizer) em build-fuzz/ e roda cada um
por SEGUNDOS (60 se omitido). Sem ALVO, roda todos:
  ${known[*]}
Com ULV_FUZZ_RUNS=N, cada alvo para também depois de N execuções.
Cada alvo parte das sementes em fuzz/corpus/ALVO e guarda o que aprende em
build-fuzz/corpus/ALVO. Uma entrada que falha fica em build-fuzz/crashes/ e o
script termina com erro (build-fuzz/fuzz/fuzz_ALVO ARQUIVO a repete); os
registros ficam em build-fuzz/logs/.
TEXT
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac
seconds=${1:-60}
[ $# -gt 0 ] && shift
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] ||
  { echo "fuzz.sh: SEGUNDOS deve ser um número inteiro positivo, não '$seconds'" >&2; usage >&2; exit 2; }
targets=("$@")
for t in "${targets[@]}"; do
  [[ " ${known[*]} " == *" $t "* ]] ||
    { echo "fuzz.sh: alvo desconhecido: '$t' (os alvos: ${known[*]})" >&2; exit 2; }
done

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
  echo "fuzz_$t: $seconds s"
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
    echo "  ${runs:-?} execuções, ${cov:-sem linha de cobertura}"
  else
    echo "  FALHOU (saída $status) depois de ${runs:-?} execuções; veja $log" >&2
    grep -E 'ERROR|check failed|runtime error|SUMMARY|Test unit written' "$log" | head -6 >&2 || true
    failed=1
  fi
done
exit $failed
