#!/usr/bin/env bash
# Configures and builds one build folder. Usage: scripts/build.sh DIR [cmake-option ...] [-- target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'TEXT'
Uso: scripts/build.sh PASTA [OPÇÃO-DO-CMAKE ...] [-- ALVO ...]
Configura o projeto com CMake e Ninja em PASTA (as OPÇÕES, como
-DCMAKE_BUILD_TYPE=Release, vão para o CMake) e compila os ALVOS, ou tudo
sem ALVO, com dois processos no máximo. Não instala nada: scripts/deps.sh
instala os pacotes que faltam.
Exemplo: scripts/build.sh build -- ulv
TEXT
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  ''|-*) echo "build.sh: falta a PASTA da compilação" >&2; usage >&2; exit 2 ;;
esac
dir=$1; shift
opts=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  opts+=("$1"); shift
done
cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j2 --target "${targets[@]}"
else
  cmake --build "$dir" -j2
fi
