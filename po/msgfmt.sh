#!/usr/bin/env bash
# Compiles one catalogue with msgfmt --check --statistics, and fails when it is not
# complete: a fuzzy or an untranslated entry stops the build, naming the catalogue.
#   po/msgfmt.sh MSGFMT IN.po OUT.mo
set -euo pipefail
msgfmt=$1 in=$2 out=$3
mkdir -p "$(dirname "$out")"
stats=$("$msgfmt" --check --statistics -o "$out.tmp" "$in" 2>&1) || { echo "$stats" >&2; exit 1; }
echo "$(basename "$in"): $stats"
case $stats in
  *fuzzy*|*untranslated*)
    rm -f "$out.tmp"
    echo "$(basename "$in") is not complete: every text needs a translation that is not fuzzy" >&2
    exit 1 ;;
esac
mv "$out.tmp" "$out"
