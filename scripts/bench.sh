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
# python3 runs the peer readers that the list reads are compared with.
"$root/scripts/deps.sh" python3
dir="$root/build-bench"
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -- ulv-bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$dir/bench/ulv-bench" "$@"
