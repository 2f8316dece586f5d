#!/usr/bin/env bash
# The language comes from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order, whether
# or not the system has that locale; a language with no catalogue is English, said
# nowhere; --help, an option's error and the store's notice speak the language too.
#   tests/language/environment.sh PROGRAM
set -euo pipefail
program=$1
script=$(mktemp)
trap 'rm -f "$script" "$script.err"' EXIT
printf 'frames 1\nprint text Play\n' >"$script"
status=0
while IFS='|' read -r env expected; do
  got=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $env "$program" --headless --script "$script" 2>"$script.err" |
        sed -n 's/^= text Play //p')
  if [ "$got" != "$expected" ]; then
    echo "with $env: Play reads '$got', not '$expected'" >&2
    status=1
  fi
  if [ -s "$script.err" ]; then
    echo "with $env: the program said on standard error: $(cat "$script.err")" >&2
    status=1
  fi
done <<'CASES'
LANGUAGE=de|Spielen
LANGUAGE=fr:de|Jouer
LANGUAGE=xx:it|Gioca
LANG=es_ES.UTF-8|Jugar
LANG=pt_BR.UTF-8|Jogar
LC_MESSAGES=ru_RU.UTF-8 LANG=de_DE.UTF-8|Играть
LC_ALL=pl_PL.UTF-8 LC_MESSAGES=ru_RU.UTF-8|Graj
LANGUAGE=zh_CN LANG=de_DE.UTF-8|开始游戏
LANGUAGE=xx|Play
LANG=tlh_XX.UTF-8|Play
LANG=C.UTF-8|Play
LC_ALL=C LANGUAGE=|Play
|Play
CASES
help=$(env -u LC_ALL LANGUAGE=de "$program" --help)
grep -q '^Aufruf: quadflip \[Optionen\]' <<<"$help" || { echo "--help in German begins: $(head -1 <<<"$help")" >&2; status=1; }
bad=$(env -u LC_ALL LANGUAGE=de "$program" --seed x 2>&1 >/dev/null) && status=1
grep -q '^quadflip: Option --seed braucht eine ganze Zahl von 0 bis 4294967295, nicht „x“ (quadflip --help zeigt die Optionen)$' <<<"$bad" ||
  { echo "a bad option in German reads: $bad" >&2; status=1; }
# What the store tells on standard error, in German; the log beside it stays English.
store=$(mktemp -d)
said=$(env -u LC_ALL LANGUAGE=de "$program" --headless --prefs "$store/p.db" --script "$script" 2>&1 >/dev/null)
rm -rf "$store"
[ "$said" = "quadflip: noch kein Spielstand unter $store/p.db: ein neuer wurde angelegt" ] ||
  { echo "a new store in German is told as: $said" >&2; status=1; }
[ "$status" -eq 0 ] && echo "every way of naming a language picks its catalogue, or English"
exit "$status"
