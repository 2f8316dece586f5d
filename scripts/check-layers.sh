#!/usr/bin/env bash
# Fails when the engine or a back end (anything under host/) includes a file of the
# game (Scripts/, Admob/), the scene (Scenes/) or the programs (app/): dependencies
# point one way, from the programs down to the engine.
#   scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

above='app|Scenes|Scripts|Admob'
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -co --exclude-standard -- 'host/*')
else
  mapfile -t files < <(find host -type f | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-layers: no files under host/ in $(pwd)" >&2
  exit 2
fi
# The bare names of the files above the engine, for includes that name no folder.
declare -A names=()
while IFS= read -r n; do names[$n]=1; done < <(find app Scenes Scripts Admob -type f \( -name '*.h' -o -name '*.hpp' \) \
                                               -printf '%f\n' 2>/dev/null)

# One grep reads every include line of every file; the rest is the shell's own matching.
present=()
for f in "${files[@]}"; do [ -f "$f" ] && present+=("$f"); done
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'
layer="(^|/)($above)/"
bad=0
while IFS= read -r hit_line; do
  f=${hit_line%%:*}
  rest=${hit_line#*:}
  line=${rest%%:*}
  inc=${rest#*:}
  path=$inc
  [[ $inc =~ $include ]] && path=${BASH_REMATCH[1]}
  hit=""
  if [[ $path =~ $layer ]]; then
    hit="a file of ${BASH_REMATCH[2]}/"
  elif [[ "$path" != */* ]] && [ ! -e "${f%/*}/$path" ] && [ ! -e "host/$path" ] && [ -n "${names[$path]:-}" ]; then
    hit="a header that only app/, Scenes/, Scripts/ or Admob/ has"
  fi
  if [ -n "$hit" ]; then
    echo "$f:$line: includes $path, $hit" >&2
    bad=1
  fi
done < <([ ${#present[@]} -eq 0 ] || grep -nHE '^[[:space:]]*#[[:space:]]*include' -- "${present[@]}" || true)
if [ $bad -ne 0 ]; then
  echo "check-layers: host/ is the engine and its back ends; they may not know the game, the" >&2
  echo "scene or the programs. Move the code that needs them to app/." >&2
  exit 1
fi
echo "check-layers: ${#files[@]} files under host/ include nothing of app/, Scenes/, Scripts/, Admob/"
