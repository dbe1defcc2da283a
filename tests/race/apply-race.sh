#!/usr/bin/env bash
# A game-server-like writer against `ulv creatures apply`: while apply writes
# back a table that changes every creature of a generated folder, the writer
# changes one byte of npc/Aranha in place at a random moment. Each run ends
# one of three ways: apply refused the row as changed since the table (the
# byte is the writer's), apply went through and the byte is still the
# writer's (it came after the rename), or apply went through over it: the
# writer's change was reverted silently. Exit 1 when any run reverted it.
# Usage: tests/race/apply-race.sh ULV [RUNS] [CREATURES]   (default 50, 5000)
set -euo pipefail
ulv=${1:?"uso: apply-race.sh ULV [RODADAS] [CRIATURAS]"}
runs=${2:-50}
creatures=${3:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$ulv" gen "$work/base" --creatures "$creatures" --spawns 1 --items 1 >/dev/null
"$ulv" creatures table "$work/base" -o "$work/t.csv"
# Every row's gold changes, so that every file is written.
python3 - "$work/t.csv" "$work/e.csv" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
gold = rows[0].index('gold')
for row in rows[1:]:
    row[gold] = str((int(row[gold]) + 1) % 1000000)
csv.writer(open(sys.argv[2], 'w', newline='', encoding='utf-8'), lineterminator='\r\n').writerows(rows)
PY

writer_byte() { od -An -tx1 -j700 -N1 "$1/npc/Aranha" | tr -d ' '; }

# How long an apply takes here, so that the writer's moment falls within it.
cp -a "$work/base" "$work/timed"
start=$(date +%s%N)
"$ulv" creatures apply "$work/e.csv" "$work/timed" >/dev/null
span=$((($(date +%s%N) - start) / 1000))
rm -rf "$work/timed"

refused=0 kept=0 reverted=0
for ((run = 1; run <= runs; run++)); do
  folder="$work/run"
  rm -rf "$folder"
  cp -a "$work/base" "$folder"
  delay=$((RANDOM * 32768 + RANDOM))
  delay=$((delay % (span + span / 10 + 1)))
  (
    sleep "$(printf '0.%06d' "$delay")" 2>/dev/null || sleep "$((delay / 1000000))"
    printf '\x7f' | dd of="$folder/npc/Aranha" bs=1 seek=700 conv=notrunc status=none
  ) &
  writer=$!
  status=0
  "$ulv" creatures apply "$work/e.csv" "$folder" >/dev/null 2>"$work/err" || status=$?
  wait "$writer"
  byte=$(writer_byte "$folder")
  if [ "$status" -ne 0 ] && grep -q 'mudou desde a tabela' "$work/err"; then
    outcome=refused; refused=$((refused + 1))
  elif [ "$status" -eq 0 ] && [ "$byte" = 7f ]; then
    outcome=kept; kept=$((kept + 1))
  else
    outcome=reverted; reverted=$((reverted + 1))
  fi
  [ "$outcome" = refused ] && [ "$byte" != 7f ] && { outcome=reverted; refused=$((refused - 1)); reverted=$((reverted + 1)); }
  echo "run $run: writer at $((delay / 1000)) of $((span / 1000)) ms, exit $status: $outcome"
done
echo "runs $runs: refused $refused, writer's byte kept $kept, silently reverted $reverted"
[ "$reverted" -eq 0 ]
