#!/usr/bin/env bash
# The ads SDK answers from a thread of its own: the ad tests, the ad scripts and the
# engine's routine and cross-thread tests run under ThreadSanitizer, and any report
# fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup-deps.sh core
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "$(nproc)" --target quadflip ads_tests game_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --preset tsan \
  -R '^(ads\.|script\.ads_|game\.EngineTest\.(Routines|WorkFromOtherThreads))'
