#!/usr/bin/env bash
# PROGRAM --help, the manual page PAGE (roff source or .gz) and the synopsis in README
# tell the same options, long and short: none is missing from one of them, none is
# told that the program does not know.
#   tests/package/man_options.sh PROGRAM PAGE README
set -euo pipefail
program=$1 page=$2 readme=$3
command -v man >/dev/null || { echo "man is missing: bash scripts/setup-deps.sh package" >&2; exit 1; }
help=$("$program" --help)
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
# The README's synopsis: the code block under "## Options".
synopsis=$(awk '/^## Options/ { on = 1 } on && /^```/ { if (inside) exit; inside = 1; next } inside' "$readme")
[ -n "$synopsis" ] || { echo "no synopsis under '## Options' in $readme" >&2; exit 1; }
told() { grep -oP -- '--[a-z][a-z-]*|(?<![\w-])-[a-zA-Z](?![\w-])' | sort -u; }
known=$(told <<<"$help")
status=0
for where in "the manual page" "the README's synopsis"; do
  case $where in
    "the manual page") said=$(told <<<"$text") ;;
    *) said=$(told <<<"$synopsis") ;;
  esac
  missing=$(comm -23 <(echo "$known") <(echo "$said") | paste -sd' ')
  extra=$(comm -13 <(echo "$known") <(echo "$said") | paste -sd' ')
  [ -z "$missing" ] || { echo "$where does not tell: $missing" >&2; status=1; }
  [ -z "$extra" ] || { echo "$where tells options that --help does not: $extra" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "--help, the manual page and the README tell the same $(wc -l <<<"$known") options"
exit "$status"
