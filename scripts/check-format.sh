#!/usr/bin/env bash
# Checks that the C++ lines changed on this branch follow .clang-format. Only
# the changed lines: the tree as a whole is not reformatted.
#   scripts/check-format.sh [BASE]
# BASE (or ULV_FORMAT_BASE): the commit to compare with. Without it, the
# merge base with main when the branch has its own commits; on main, the last
# commit (a merge brings work that was checked on its own branch). Changes
# not yet committed count too. Exit 77 (a skipped test) outside a git
# checkout or without git clang-format.
set -euo pipefail

usage() {
  cat <<'TEXT'
Uso: scripts/check-format.sh [BASE]
Confere se as linhas de C++ mudadas desde BASE (padrão: a base comum com main,
ou o último commit em main), inclusive as que ainda não foram gravadas num
commit, seguem .clang-format. Não muda nenhum arquivo; para arrumá-las:
git clang-format BASE. Saída 1 quando alguma linha está fora do formato, 77
quando não há git ou git clang-format.
TEXT
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format.sh: $root não é um checkout do git; nada a conferir"
  exit 77
fi
if ! git clang-format -h >/dev/null 2>&1; then
  echo "check-format.sh: falta git clang-format (pacote clang-format; scripts/deps.sh o instala)"
  exit 77
fi

base=${1:-${ULV_FORMAT_BASE:-}}
if [ -z "$base" ]; then
  for main in main origin/main; do
    if git rev-parse -q --verify "$main^{commit}" >/dev/null; then
      fork=$(git merge-base HEAD "$main" 2>/dev/null || true)
      if [ -n "$fork" ] && [ "$fork" != "$(git rev-parse HEAD)" ]; then
        base=$fork
      fi
      break
    fi
  done
fi
if [ -z "$base" ]; then
  if git rev-parse -q --verify HEAD^2 >/dev/null; then
    echo "check-format.sh: o último commit é uma junção; as linhas dela foram conferidas no seu ramo"
    exit 0
  fi
  if ! git rev-parse -q --verify HEAD^ >/dev/null; then
    echo "check-format.sh: sem commit anterior para comparar"
    exit 77
  fi
  base=HEAD^
fi

# Server data kept as fuzzing seeds is no code of ours.
diff=$(git clang-format --extensions cpp,h --diff "$base" -- . ':(exclude)fuzz/corpus' 2>&1) || true
case "$diff" in
  "no modified files to format"* | "clang-format did not modify any files"* | "")
    echo "check-format.sh: as linhas mudadas desde $(git rev-parse --short "$base") seguem .clang-format"
    exit 0 ;;
esac
echo "$diff"
echo "check-format.sh: linhas fora do formato de .clang-format (acima); git clang-format $base as arruma" >&2
exit 1
