#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it.
#   scripts/start.sh           in a demo working folder (demo/) made from generated sample data
#   scripts/start.sh FOLDER    in the server's working folder FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -- tools-ulv ulv-gen

if [ $# -ge 1 ]; then
  work=$(cd "$1" && pwd) || { echo "Pasta não encontrada: $1" >&2; exit 1; }
else
  work="$root/demo"
  if [ ! -d "$work/npc" ]; then
    rmdir "$work" 2>/dev/null || true  # the generator refuses a folder that holds anything
    "$root/build/bench/ulv-gen" "$work" --creatures 40 --spawns 30 --items 120 --seed 1
  fi
fi

cd "$work"
exec "$root/build/app/tools-ulv"
