#!/usr/bin/env bash
# Every option in PROGRAM --help is in the manual page PAGE (roff source or .gz), and the
# page names no option that the program does not know.
#   tests/package/man_options.sh PROGRAM PAGE
set -euo pipefail
program=$1 page=$2
help=$("$program" --help)
command -v man >/dev/null || { echo "man is missing: bash scripts/setup-deps.sh package" >&2; exit 1; }
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
told() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
missing=$(comm -23 <(told <<<"$help") <(told <<<"$text"))
extra=$(comm -13 <(told <<<"$help") <(told <<<"$text"))
[ -z "$missing" ] || { echo "the manual page does not tell: $missing" >&2; exit 1; }
[ -z "$extra" ] || { echo "the manual page tells options the program does not know: $extra" >&2; exit 1; }
echo "the manual page tells all $(told <<<"$help" | wc -l) options"
