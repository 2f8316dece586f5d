#!/usr/bin/env bash
# Fails when a file includes one of a layer above its own. Dependencies point one way,
# from the programs down to the engine:
#   app/ -> Scenes/ -> Game/ (the game's own additions) -> Scripts/, Admob/ (its components)
#        -> Game/Rules/ (the board value, the level table, the store keys) -> host/
# host/ (the engine and its back ends) knows nothing of the game, the scene or the programs.
#   scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

above='app|Scenes|Scripts|Admob|Game'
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
while IFS= read -r n; do names[$n]=1; done < <(find app Scenes Scripts Admob Game -type f \( -name '*.h' -o -name '*.hpp' \) \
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
echo "check-layers: ${#files[@]} files under host/ include nothing of app/, Scenes/, Scripts/, Admob/, Game/"

# The engine's base: the plain types every other part of it takes (input, callbacks,
# services, numbers as text, ...). Its headers include one another only, never a header
# above them for a type (KeyShortcuts.h takes Key from Input.h, not from KeyFocus.h).
base=(Callback.h Coro.h Input.h KeyShortcuts.h Language.h NumberText.h Routine.h Services.h
      Sorting.h TouchCoalescer.h Types.h)
declare -A inBase=()
for h in "${base[@]}"; do inBase[$h]=1; done
for h in "${base[@]}"; do
  [ -f "host/$h" ] || continue
  while IFS=: read -r line inc; do
    [[ $inc =~ $include ]] || continue
    path=${BASH_REMATCH[1]}
    [[ $inc == *'<'* ]] && continue
    if [ -z "${inBase[${path#host/}]:-}" ]; then
      echo "host/$h:$line: includes $path, which stands above the engine's base; move the type it needs into a base header" >&2
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "host/$h" || true)
done
if [ $bad -ne 0 ]; then
  echo "check-layers: the engine's base headers (${base[*]}) include one another only." >&2
  exit 1
fi
echo "check-layers: the engine's base headers include nothing above them"

# The game's own floors. Each line: the files, and the folders they may not include.
rules=(
  "Game/Rules|app/ Scenes/ Scripts/ Admob/ Game/Play/ Game/Access/ Game/Progress/ Game/Layout/ Game/Screens/"
  "Scripts Admob|app/ Scenes/ Game/Play/ Game/Access/ Game/Progress/ Game/Layout/ Game/Screens/"
  "Game/Play Game/Access Game/Progress Game/Layout Game/Screens|app/ Scenes/"
)
# The rules' sources may read a tile's colours (Scripts/quad) to build the board value;
# their headers stay on the engine alone.
for rule in "${rules[@]}"; do
  dirs=${rule%%|*}
  banned=${rule#*|}
  mapfile -t game < <(for d in $dirs; do
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files -co --exclude-standard -- "$d/*"
    else find "$d" -type f 2>/dev/null; fi; done)
  [ ${#game[@]} -eq 0 ] && continue
  while IFS= read -r hit_line; do
    f=${hit_line%%:*}
    rest=${hit_line#*:}
    line=${rest%%:*}
    inc=${rest#*:}
    [[ $inc =~ $include ]] || continue
    path=${BASH_REMATCH[1]}
    for b in $banned; do
      if [[ $path == "$b"* ]] && ! { [[ $f == Game/Rules/*.cpp ]] && [[ $path == Scripts/quad.h ]]; }; then
        echo "$f:$line: includes $path, a file of $b, which stands above ${f%/*}/" >&2
        bad=1
      fi
    done
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include' -- "${game[@]}" 2>/dev/null || true)
done
if [ $bad -ne 0 ]; then
  echo "check-layers: the game's layers are app/ -> Scenes/ -> Game/ -> Scripts/, Admob/ ->" >&2
  echo "Game/Rules/ -> host/; move what a lower file needs down, or the file up." >&2
  exit 1
fi
echo "check-layers: Game/, Scripts/ and Admob/ include nothing above their floor"
