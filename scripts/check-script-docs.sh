#!/usr/bin/env bash
# Fails when a script command or a thing to print is not in docs/scripts.md: each built-in
# (host/ScriptRunner.cpp) and each that the game, the ads, the window or the page adds
# (addCommand / addPrint anywhere under host/ and app/) must have its row there, as
# "| `NAME ..." for a command and "| `print WHAT ..." for a print.
#   scripts/check-script-docs.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
doc=docs/scripts.md
[ -f "$doc" ] || { echo "check-script-docs: no $doc" >&2; exit 2; }

# The sources as one line each, so that a call split over lines is still seen.
flat() { tr '\n' ' ' <"$1" | tr -s ' '; }
commands=() prints=()
while IFS= read -r f; do
  text=$(flat "$f")
  while IFS= read -r n; do [ -n "$n" ] && commands+=("$n"); done < <(grep -oE '(builtin|addCommand)\( ?"[a-z]+"' <<<"$text" | grep -oE '"[a-z]+"' | tr -d '"')
  while IFS= read -r n; do [ -n "$n" ] && prints+=("$n"); done < <(grep -oE '(\bprint|addPrint)\( ?"[a-z]+"' <<<"$text" | grep -oE '"[a-z]+"' | tr -d '"')
done < <(grep -rlE 'builtin\(|addCommand\(|addPrint\(|\bprint\( ?"' host app --include='*.cpp')

if [ ${#commands[@]} -lt 5 ] || [ ${#prints[@]} -lt 5 ]; then
  echo "check-script-docs: found only ${#commands[@]} commands and ${#prints[@]} prints in host/ and app/; is the runner's table still written as builtin(\"NAME\", ...)?" >&2
  exit 2
fi
missing=0
for c in $(printf '%s\n' "${commands[@]}" | sort -u); do
  [ "$c" = print ] && continue
  if ! grep -qE "^\| \`$c( |\`|\\\\)" "$doc"; then
    echo "check-script-docs: the command '$c' has no row in $doc (| \`$c ...\` | what it does |)" >&2
    missing=1
  fi
done
for p in $(printf '%s\n' "${prints[@]}" | sort -u); do
  if ! grep -qE "^\| \`print $p( |\`)" "$doc"; then
    echo "check-script-docs: 'print $p' has no row in $doc (| \`print $p ...\` | answer |)" >&2
    missing=1
  fi
done
[ $missing -eq 0 ] || exit 1
echo "check-script-docs: $(printf '%s\n' "${commands[@]}" | sort -u | wc -l) commands and $(printf '%s\n' "${prints[@]}" | sort -u | wc -l) prints, each in $doc"
