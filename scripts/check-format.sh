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
paths=(-- . ':(exclude)fuzz/corpus')
formatted=$(git clang-format --extensions cpp,h --diff "$base" "${paths[@]}" 2>&1) || true
case "$formatted" in
  "no modified files to format"* | "clang-format did not modify any files"* | "") formatted= ;;
esac
# clang-format lays out a whole statement, so a line changed inside a long
# table reflows rows nobody touched: only the hunks that meet a changed line
# count.
changed=$(git diff -U0 --no-color "$base" "${paths[@]}")
# The two diffs go through files: a large branch's would pass the limit of
# one environment variable (128 KiB).
diffs=$(mktemp -d)
trap 'rm -rf "$diffs"' EXIT
printf '%s\n' "$formatted" >"$diffs/formatted"
printf '%s\n' "$changed" >"$diffs/changed"
report=$(DIFFS=$diffs python3 - <<'PYTHON'
import os, re

def diff(name):
    with open(os.path.join(os.environ["DIFFS"], name), encoding="utf-8", errors="replace") as f:
        return f.read()

HUNK = re.compile(r"@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@")

def span(start, count):
    """The lines a hunk side covers; one that only removes meets the lines around the cut."""
    start, count = int(start), 1 if count is None else int(count)
    return (start, start + count - 1) if count else (start, start + 1)

changed = []
for line in diff("changed").splitlines():
    if line.startswith("+++ b/"):
        file = line[6:]
    elif (m := HUNK.match(line)):
        changed.append((file,) + span(m.group(3), m.group(4)))

out, header, keep, shown = [], [], False, False
for line in diff("formatted").splitlines():
    if line.startswith("diff --git"):
        file = line.split(" b/", 1)[1]
        header, keep, shown = [line], False, False
    elif (m := HUNK.match(line)):
        first, last = span(m.group(1), m.group(2))
        keep = any(f == file and a <= last and first <= b for f, a, b in changed)
        if keep and not shown:
            out += header
            shown = True
        if keep:
            out.append(line)
    elif keep:
        out.append(line)
    elif not shown:
        header.append(line)
print("\n".join(out))
PYTHON
)
if [ -z "$report" ]; then
  echo "check-format.sh: as linhas mudadas desde $(git rev-parse --short "$base") seguem .clang-format"
  exit 0
fi
echo "$report"
echo "check-format.sh: linhas fora do formato de .clang-format (acima); git clang-format $base as arruma" >&2
exit 1
