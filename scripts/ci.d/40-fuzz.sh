#!/usr/bin/env bash
# Fuzzing: the script runner and the store file, each a libFuzzer target built with
# clang under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer included).
# Every committed corpus file is replayed first (the regression cases of bugs found
# before), then each target fuzzes for QF_FUZZ_SECONDS (default 60) seconds, the two
# side by side where there are two cores or more.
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

targets=(script store)
# opts TARGET: the fuzzer's options; seeds TARGET: its seed folders.
opts() {
    local o=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$1-")
    [ -f "fuzz/$1.dict" ] && o+=(-dict="fuzz/$1.dict")
    printf '%s\n' "${o[@]}"
}
seeds() {
    echo "fuzz/corpus/$1"
    # Every scripted play of the game is a good start for the runner's fuzzer.
    [ "$1" = script ] && echo tests/scripts
    return 0
}

for target in "${targets[@]}"; do
    echo "-- fuzz_$target: replaying the committed corpus"
    mapfile -t o < <(opts "$target")
    mapfile -t s < <(seeds "$target")
    "$build/fuzz/fuzz_$target" "${o[@]}" -runs=0 "${s[@]}" >"$work/$target.replay.log" 2>&1 || {
        tail -n 60 "$work/$target.replay.log"
        echo "fuzz_$target: a committed corpus input fails again (see $artifacts)" >&2
        exit 1
    }
done

# Each fuzzer is one process on one core: with two cores or more they fuzz side by
# side, each for the whole time, so the step waits QF_FUZZ_SECONDS once, not twice.
fuzz() {
    mapfile -t o < <(opts "$1")
    mapfile -t s < <(seeds "$1")
    mkdir -p "$work/$1"
    "$build/fuzz/fuzz_$1" "${o[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "$work/$1" "${s[@]}" >"$work/$1.log" 2>&1
}
declare -A pid status
for target in "${targets[@]}"; do
    echo "-- fuzz_$target: fuzzing for $seconds s"
    if [ "$(nproc)" -ge 2 ]; then
        fuzz "$target" &
        pid[$target]=$!
    else
        status[$target]=0
        fuzz "$target" || status[$target]=$?
    fi
done
failed=0
for target in "${targets[@]}"; do
    if [ -n "${pid[$target]:-}" ]; then
        status[$target]=0
        wait "${pid[$target]}" || status[$target]=$?
    fi
    if [ "${status[$target]}" -ne 0 ]; then
        tail -n 80 "$work/$target.log"
        echo "fuzz_$target: found a failing input, kept in $artifacts" >&2
        failed=1
        continue
    fi
    echo "-- fuzz_$target:"
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
done
exit $failed
