# Sourced by bench/run and bench/callgrind: builds the optimised benchmark targets
# into $QF_BENCH_BUILD (default build/bench-release) unless they are there and
# up to date. Prints nothing unless something fails.
qf_bench_build() {
    local root build
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build=${QF_BENCH_BUILD:-$root/build/bench-release}
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQF_TESTS=OFF \
            -DQF_BENCH=ON >"$build.configure.log" 2>&1 ||
            { cat "$build.configure.log" >&2; return 1; }
    fi
    cmake --build "$build" -j "$(nproc)" --target qf_bench qf_frame_probe >"$build.build.log" 2>&1 ||
        { tail -n 40 "$build.build.log" >&2; return 1; }
    QF_BENCH_DIR=$build/bench
}
