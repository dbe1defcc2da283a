#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: every workload against what
# it is compared with at sizes "server" and "large", one set of tables on
# standard output.
#   scripts/bench.sh [ulv-bench option ...]    e.g. --dir ~/bench-disk, --huge, --no-gui
# The generated data goes to a temporary folder that is removed afterwards: in
# memory (/dev/shm) when there is one, so that the figures are the editor's own
# cost and not the disk's (set TMPDIR to choose another place); --dir PATH runs
# the disk-bound workloads once more in PATH, on a real disk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'TEXT'
Uso: scripts/bench.sh [OPÇÃO-DO-ULV-BENCH ...]
Instala o que faltar, compila os benchmarks (Release) em build-bench/ e os
roda: cada medida contra aquilo com que é comparada, nos tamanhos "server" e
"large", numa só série de tabelas na saída padrão. Os dados gerados ficam numa
pasta temporária na memória (/dev/shm; TMPDIR escolhe outra), apagada no fim.
Opções mais usadas de ulv-bench (todas: build-bench/bench/ulv-bench --help):
  --dir PASTA      mede de novo, num disco de verdade em PASTA, o que depende do disco
  --huge           mede também as pausas da página de criaturas e da "Tabela" com 200.000 criaturas (lento)
  --sizes LISTA    os tamanhos, entre tiny, server e large (ex.: --sizes large)
  --repetitions N  rodadas de cada medida (11 se omitido)
  --only TEXTO     só as medidas cujo nome contém TEXTO
  --no-gui         sem os botões do editor
  --quick          uma rodada no tamanho tiny: confere que tudo roda
Mais em docs/benchmarks.md.
TEXT
}

for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
  esac
done
# python3 runs the peer readers that the list reads are compared with.
"$root/scripts/deps.sh" python3
dir="$root/build-bench"
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -- ulv-bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$dir/bench/ulv-bench" "$@"
