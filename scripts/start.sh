#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it.
#   scripts/start.sh           in a demo working folder (demo/) made from generated sample data
#   scripts/start.sh FOLDER    in the server's working folder FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build"

if [ $# -ge 1 ]; then
  work=$(cd "$1" && pwd)
else
  work="$root/demo"
  if [ ! -d "$work" ] && [ -x "$root/build/bench/ulv-gen" ]; then
    "$root/build/bench/ulv-gen" "$work" --creatures 40 --spawns 30 --items 120 --seed 1
  fi
  mkdir -p "$work"
fi

if [ ! -x "$root/build/app/tools-ulv" ]; then
  echo "Built the core library; the editor would start in: $work"
  exit 0
fi
cd "$work"
exec "$root/build/app/tools-ulv"
