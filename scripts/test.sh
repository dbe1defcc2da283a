#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh             the whole project in build/
#   scripts/test.sh --sanitize  the core library and its tests under ASan and UBSan, in build-asan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'TEXT'
Uso: scripts/test.sh [--sanitize]
Instala o que faltar (com sudo, só quando falta algo), compila o projeto
inteiro em build/ e roda todos os testes.
  --sanitize  compila a biblioteca central e os testes dela em build-asan/,
              com AddressSanitizer e UndefinedBehaviorSanitizer, e os roda
TEXT
}

sanitize=0
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --sanitize) sanitize=1 ;;
  '') ;;
  *) echo "test.sh: opção desconhecida: $1" >&2; usage >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "test.sh: uma opção só" >&2; usage >&2; exit 2; }

"$root/scripts/deps.sh"
if [ "$sanitize" -eq 1 ]; then
  dir="$root/build-asan"
  "$root/scripts/build.sh" "$dir" -DULV_SANITIZE=ON -DULV_GUI=OFF -DULV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir="$root/build"
  "$root/scripts/build.sh" "$dir"
fi
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600
