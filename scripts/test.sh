#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
jobs=$(nproc)

echo "== debug build and tests"
cmake --preset debug >/dev/null
cmake --build build/debug -j "$jobs"
ctest --preset debug

echo "== address + undefined behaviour sanitizers"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
ctest --preset asan

# Further steps (desktop window, web page, fuzzing, ...), each a script of its own.
for step in scripts/ci.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $(basename "$step" .sh)"
  bash "$step"
done
