#!/usr/bin/env bash
# Fuzzing: the script runner and the store file, each a libFuzzer target built with
# clang under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer included).
# Every committed corpus file is replayed first (the regression cases of bugs found
# before), then each target fuzzes for QF_FUZZ_SECONDS (default 60) seconds.
# A crash, hang, leak or broken check fails the step and keeps the input in
# build/fuzz/artifacts/: fix the bug, then commit the input to fuzz/corpus/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup-deps.sh core fuzz
seconds=${QF_FUZZ_SECONDS:-60}
build=build/fuzz

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQF_FUZZ=ON -DQF_TESTS=OFF -DQF_BENCH=OFF -DQF_SDL=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_script fuzz_store

artifacts=$build/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for target in script store; do
    bin=$build/fuzz/fuzz_$target
    seeds=("fuzz/corpus/$target")
    # Every scripted play of the game is a good start for the runner's fuzzer.
    [ "$target" = script ] && seeds+=(tests/scripts)
    opts=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target-")
    [ -f "fuzz/$target.dict" ] && opts+=(-dict="fuzz/$target.dict")

    echo "-- fuzz_$target: replaying the committed corpus"
    "$bin" "${opts[@]}" -runs=0 "${seeds[@]}" >"$work/$target.replay.log" 2>&1 || {
        tail -n 60 "$work/$target.replay.log"
        echo "fuzz_$target: a committed corpus input fails again (see $artifacts)" >&2
        exit 1
    }

    echo "-- fuzz_$target: fuzzing for $seconds s"
    mkdir -p "$work/$target"
    if ! "$bin" "${opts[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "$work/$target" "${seeds[@]}" >"$work/$target.log" 2>&1; then
        tail -n 80 "$work/$target.log"
        echo "fuzz_$target: found a failing input, kept in $artifacts" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
done
