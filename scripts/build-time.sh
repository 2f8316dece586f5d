#!/usr/bin/env bash
# The build's time, in seconds since 1970, for the files a build publishes:
# SOURCE_DATE_EPOCH where it is set; else the last commit's time, so that two builds of
# one commit are the same; the current time for a tree with changes not yet committed
# (or no history), so that a rebuild is newer than the build before it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || { echo "build-time: SOURCE_DATE_EPOCH='$SOURCE_DATE_EPOCH' is not a whole number of seconds" >&2; exit 2; }
  echo "$SOURCE_DATE_EPOCH"
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -z "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  git log -1 --format=%ct
else
  date +%s
fi
