#!/usr/bin/env bash
# The program's command line as people write it (GNU style, getopt_long): a value after
# a space or an '=', '--' ending the options, a bad one named in one line that points to
# --help, and --help or --version that cannot be written exit 1.
#   tests/package/options.sh PROGRAM VERSION
set -uo pipefail
program=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The random level's first board, which the seed deals.
cat >"$work/random.qf" <<'QF'
prefs Save ${levels}
tap Play
frames 200
tap LevelR
frames 200
print board
QF
board() { "$program" "$@" 2>&1 | grep '^= board'; }
three=$(board --seed=3 --headless --script "$work/random.qf")
[ -n "$three" ] || fail "--seed=3 --headless --script FILE printed no board"
for args in "--seed 3 --headless --script $work/random.qf" "--headless --script=$work/random.qf --seed=3" \
            "--seed=3 --headless --script $work/random.qf --"; do
  # shellcheck disable=SC2086
  [ "$(board $args)" = "$three" ] || fail "'$args' dealt another board than --seed=3"
done
[ "$(board --seed=4 --headless --script "$work/random.qf")" != "$three" ] ||
  fail "--seed=4 dealt the board of --seed=3"

# A bad command line: exit 2 and this one line on standard error.
hint=" (quadflip --help lists the options)"
while IFS='|' read -r args said; do
  # shellcheck disable=SC2086
  out=$("$program" $args 2>&1 >/dev/null)
  code=$?
  [ "$code" -eq 2 ] || fail "'$args' exited $code, not 2"
  [ "$out" = "quadflip: $said$hint" ] || fail "'$args' said '$out', not 'quadflip: $said$hint'"
done <<TABLE
--frobnicate|unknown option '--frobnicate'
--frobnicate=7|unknown option '--frobnicate'
-x|unknown option '-x'
--seed|option --seed needs a value
--seed=|option --seed needs a non-empty value
--seed=-1|option --seed needs a whole number from 0 to 4294967295, not '-1'
--seed 5x|option --seed needs a whole number from 0 to 4294967295, not '5x'
--ad-cap=soon|option --ad-cap needs game seconds from 0 to 86400, not 'soon'
--headless=yes --script x|option --headless takes no value
--no-ads extra|unexpected argument 'extra'
--headless -- --script $work/random.qf|unexpected argument '--script'
--headless|--headless needs --script FILE
TABLE

out=$("$program" --version) || fail "--version exited $?"
[ "$out" = "quadflip $version" ] || fail "--version said '$out', not 'quadflip $version'"
for args in --help -h; do
  "$program" $args | grep -q -- '--seed N' || fail "$args does not tell the options"
done

# Standard output on a full device: the text is lost, and the exit status says so.
if [ -w /dev/full ]; then
  for args in --help --version; do
    err=$("$program" $args 2>&1 >/dev/full)
    code=$?
    [ "$code" -eq 1 ] || fail "$args into /dev/full exited $code, not 1"
    [ "$err" = "quadflip: cannot write to standard output: No space left on device" ] ||
      fail "$args into /dev/full said '$err'"
  done
fi
[ "$failed" -eq 0 ] && echo "the command line is read as written"
exit "$failed"
