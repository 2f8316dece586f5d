#!/usr/bin/env bash
# The benchmarks still build and run, and the instructions per frame (callgrind: the
# same build gives the same counts on any machine) stay within 20 % of
# bench/baseline.txt. Wall-clock figures are printed, never asserted: bench/run's
# table is for people to read. The programs measured are the `release` preset's,
# which is how bench/build.sh configures a bench folder: the desktop step's build
# (build/release) serves, and only what it lacks is built.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup-deps.sh core desktop
cmake --preset release >/dev/null
export QF_BENCH_BUILD=$PWD/build/release
bench/callgrind --check 20 || {
    echo "bench: a frame costs more instructions than the baseline allows. If that is meant," >&2
    echo "record a new baseline with bench/callgrind --record and say why in the commit." >&2
    exit 1
}
bench/run --quick
