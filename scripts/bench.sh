#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: every workload against its
# floor at sizes "server" and "large", one table on standard output.
#   scripts/bench.sh [ulv-bench option ...]    e.g. --repetitions 11, --no-gui
# The generated data goes to a temporary folder that is removed afterwards: in
# memory (/dev/shm) when there is one, so that the figures are the editor's own
# cost and not the disk's; set TMPDIR to measure on a disk instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir="$root/build-bench"
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -- ulv-bench
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$dir/bench/ulv-bench" "$@"
