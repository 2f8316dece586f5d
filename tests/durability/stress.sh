#!/usr/bin/env bash
# Games started in pairs and triples on one store in every state that makes them wait
# for each other (damaged and being moved aside, locked, replaced, a missing folder), on
# two cores while other cores are kept busy; a game that hangs is looked at (every
# thread's stack, its open files) before it is stopped. Not part of the test command:
#   tests/durability/stress.sh [BUILD_DIR] [durability_stress options]
# BUILD_DIR defaults to build/debug. CORES (default 0,1) are the cores the games run on,
# LOAD (default 2,3) the cores kept busy meanwhile ("" for none).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/debug}
[ $# -gt 0 ] && shift
cmake --build "$build" --target durability_stress -j 4 >/dev/null
cores=${CORES:-0,1}
load=${LOAD-2,3}
loaders=()
stop() { for p in "${loaders[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop EXIT
IFS=, read -ra busy <<<"$load"
for c in "${busy[@]}"; do
  taskset -c "$c" nice -n 19 sh -c 'while :; do :; done' &
  loaders+=($!)
done
echo "games on cores $cores; cores ${load:-none} kept busy"
taskset -c "$cores" "$build/tests/durability/durability_stress" "$@"
