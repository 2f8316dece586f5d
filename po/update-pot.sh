#!/usr/bin/env bash
# Extracts every text the player reads or hears from the game's sources into
# po/quadflip.pot (or the file named as $1): tr("..."), trn("...", "...", n) and N_("...").
# The template has no creation date, so that the same sources give the same file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/po/quadflip.pot}")
cd "$root"
mapfile -t sources < <(find Scripts Admob Game Scenes app host/web host/native -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
sources+=(host/Services.cpp)
# (xgettext warns of every text with a sign beyond ASCII, such as the "·" of the key
# list; the texts are UTF-8 on purpose, so those warnings are left out.)
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=tr --keyword=trn:1,2 \
  --keyword=N_ --add-comments=TRANSLATORS: --package-name=quadflip --msgid-bugs-address=quadflip \
  --copyright-holder="The quadflip developers" --sort-by-file --add-location=file --no-wrap \
  -o "$out.raw" "${sources[@]}" 2> >(grep -v -e 'non-ASCII' -e 'cause problems' \
  -e 'different from yours' -e 'pure ASCII' -e '^    ' >&2 || true)
# The menu entry's name, generic name, comment and keywords, and the AppStream summary,
# description and keywords (the program's name and its developers' are not translated).
xgettext -j -L Desktop --add-location=file --no-wrap -o "$out.raw" \
  packaging/org.example.quadflip.desktop.in
xgettext -j --its=/usr/share/gettext/its/metainfo.its --add-location=file --no-wrap -o "$out.raw" \
  packaging/org.example.quadflip.metainfo.xml.in
# The manual page in each language (packaging/man-pages.py): the English page's NAME
# summary, and the paragraph the script adds (the others are the metainfo's above).
man=$(mktemp -d)
mkdir -p "$man/packaging"
sed -n '/^\.SH NAME$/{n;s/^quadflip \\- \(.*\)$/N_("\1");/p}' packaging/quadflip.6 >"$man/packaging/quadflip.6"
(cd "$man" && xgettext -j -L C --keyword= --keyword=N_ --add-location=file --no-wrap -o "$out.raw" packaging/quadflip.6)
rm -rf "$man"
xgettext -j -L Python --keyword= --keyword=N_ --add-comments=TRANSLATORS: --add-location=file \
  --no-wrap -o "$out.raw" packaging/man-pages.py
# The page's own labels that a screen reader says (web/index.html's aria-label values),
# which the page puts in the player's language once its catalogue is in (web_lib.js).
page=$(mktemp -d)
mkdir -p "$page/web"
grep -o 'aria-label="[^"]*"' web/index.html | sed 's/^aria-label=\(".*"\)$/N_(\1);/' >"$page/web/index.html"
# What the page says when the game cannot start (qfStop: each line between the '|'), and
# the line its <noscript> gives in every other language (<!--lang:TEXT-->, put in by
# scripts/bundle-web.sh from the catalogues).
sed -n "/^function qfStop/,/^}/p" web/index.html | grep -o "'[A-Z][^']*|[^']*'" | tr -d "'" | tr '|' '\n' |
  sed 's/^\(.*\)$/N_("\1");/' >>"$page/web/index.html"
sed -n 's/.*<!--lang:\(.*\)-->.*/N_("\1");/p' web/index.html >>"$page/web/index.html"
(cd "$page" && xgettext -j -L C --keyword= --keyword=N_ --add-location=file --no-wrap -o "$out.raw" web/index.html)
rm -rf "$page"
sed -e '1,/^$/{
    s/^# SOME DESCRIPTIVE TITLE\./# The player'"'"'s texts of quadflip./
    s/^# This file is distributed under the same license as the quadflip package\./# This file is distributed under the MIT License, as the game is./
    /^"POT-Creation-Date:/d
    s/charset=CHARSET/charset=UTF-8/
  }' "$out.raw" >"$out.tmp"
rm -f "$out.raw"
mv "$out.tmp" "$out"
