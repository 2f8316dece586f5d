#!/usr/bin/env bash
# Fails when a tracked .cpp or .h file differs from what clang-format makes of it
# (.clang-format at the top). Run `clang-format -i FILE` to fix one.
#   scripts/check-format.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/setup-deps.sh core)" >&2
  exit 2
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  # A copy without git: every source outside the build folders.
  mapfile -t files < <(find . -path ./build -prune -o -path ./web/node_modules -prune -o \
                         -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no source files found in $(pwd)" >&2
  exit 2
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format: the files above are not clang-format clean; run clang-format -i on them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files clean"
