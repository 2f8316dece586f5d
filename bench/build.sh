# Sourced by bench/run, bench/callgrind and bench/desktop/*: the optimised build the
# figures are taken from, in $QF_BENCH_BUILD (default build/bench-release). A new
# folder is configured as the README's `release` preset (its build type, flags and
# options), the tests left out: the programs measured here are those the release
# build makes, so a folder of that preset may be given (CI's bench step uses
# build/release). Prints nothing unless something fails.

# qf_bench_configure: sets QF_BENCH_ROOT (the build folder) and configures it if new.
qf_bench_configure() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    QF_BENCH_ROOT=$(realpath -m "${QF_BENCH_BUILD:-$root/build/bench-release}")
    [ -f "$QF_BENCH_ROOT/CMakeCache.txt" ] && return 0
    mkdir -p "$(dirname "$QF_BENCH_ROOT")"
    (cd "$root" && cmake --preset release -B "$QF_BENCH_ROOT" -DQF_TESTS=OFF) \
        >"$QF_BENCH_ROOT.configure.log" 2>&1 ||
        { cat "$QF_BENCH_ROOT.configure.log" >&2; return 1; }
}

# qf_bench_build: builds the benchmark programs (unless up to date); sets QF_BENCH_DIR.
qf_bench_build() {
    qf_bench_configure || return 1
    cmake --build "$QF_BENCH_ROOT" -j "$(nproc)" --target qf_bench qf_frame_probe \
        >"$QF_BENCH_ROOT.build.log" 2>&1 ||
        { tail -n 40 "$QF_BENCH_ROOT.build.log" >&2; return 1; }
    QF_BENCH_DIR=$QF_BENCH_ROOT/bench
}
