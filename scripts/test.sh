#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test. This is what CI runs. Each step
# says how long it took, and the last line the whole run's time.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
step_started=$SECONDS
step_name="setup"
step() {
  echo "== $step_name took $((SECONDS - step_started)) s"
  step_name=$1
  step_started=$SECONDS
  echo "== $step_name"
}

bash scripts/setup-deps.sh
jobs=$(nproc)

step "debug build and tests"
cmake --preset debug >/dev/null
cmake --build build/debug -j "$jobs"
ctest --preset debug

# The sanitizer build is clang's (the asan preset): with the debug build's GCC, both
# compilers' warnings stop the run.
step "address + undefined behaviour sanitizers, clang"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
ctest --preset asan

# Further steps (desktop window, web page, fuzzing, ...), each a script of its own.
for script in scripts/ci.d/*.sh; do
  [ -e "$script" ] || continue
  step "$(basename "$script" .sh)"
  bash "$script"
done
echo "== $step_name took $((SECONDS - step_started)) s"
echo "== every test passed in $((SECONDS - started)) s"
