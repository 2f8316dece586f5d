#!/usr/bin/env bash
# Extracts every text the player reads or hears from the game's sources into
# po/quadflip.pot (or the file named as $1): tr("..."), trn("...", "...", n) and N_("...").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/po/quadflip.pot}
cd "$root"
mapfile -t sources < <(find Scripts Admob Game Scenes app \( -name '*.cpp' -o -name '*.h' \) |
  LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=tr --keyword=trn:1,2 \
  --keyword=N_ --add-comments=TRANSLATORS: --package-name=quadflip --msgid-bugs-address= \
  --sort-by-file --omit-header --no-wrap -o "$out.tmp" "${sources[@]}"
{
  cat <<'HEAD'
# The player's texts of quadflip.
# Copyright (c) 2026 The quadflip developers; distributed under the MIT License, as the game is.
#
#, fuzzy
msgid ""
msgstr ""
"Project-Id-Version: quadflip\n"
"Language: \n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"

HEAD
  [ -e "$out.tmp" ] && cat "$out.tmp"
} >"$out"
rm -f "$out.tmp"
