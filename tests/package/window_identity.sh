#!/usr/bin/env bash
# The window is tied to its menu entry: under Xvfb, PROGRAM's window has the class CLASS
# (WM_CLASS, what a desktop entry's StartupWMClass names) and an icon (_NET_WM_ICON)
# that is the game's picture: 64 x 64, with its two tile colours.
#   tests/package/window_identity.sh PROGRAM CLASS
set -uo pipefail
program=$1 class=$2
for tool in Xvfb xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/setup-deps.sh desktop" >&2; exit 1; }
done
work=$(mktemp -d)
# A server of our own: -displayfd lets Xvfb pick a free display itself, so tests run in
# parallel never take the same one (xvfb-run -a can, and then its server fails to start).
Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
game=
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# The game stays up until its window has been seen (its script outlasts any wait), and
# the waits are on what happens, not on a time: the server has told its display, the
# window has appeared; the limits only end a run that hangs.
for _ in $(seq 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb told no display within a minute" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
printf 'frames 1000000\n' >"$work/wait.qf"
"$program" --no-ads --script "$work/wait.qf" >"$work/game.log" 2>&1 &
game=$!
# The window is seen once it has its class and its icon (set once its first picture is shown).
for _ in $(seq 600); do
  if xprop -name quadflip -notype WM_CLASS >"$work/seen.class" 2>/dev/null &&
     xprop -name quadflip -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/seen.icon" 2>&1 &&
     grep -q '^_NET_WM_ICON = ' "$work/seen.icon"; then
    break
  fi
  kill -0 "$game" 2>/dev/null || { echo "the game ended before its window appeared: $(cat "$work/game.log")" >&2; exit 1; }
  sleep 0.1
done
grep -q '^WM_CLASS = ' "$work/seen.class" 2>/dev/null ||
  { echo "no window named quadflip appeared within a minute: $(cat "$work/game.log")" >&2; exit 1; }
status=0
grep -qF "WM_CLASS = \"$class\", \"$class\"" "$work/seen.class" ||
  { echo "the window's class is not $class: $(cat "$work/seen.class")" >&2; status=1; }
icon=$(cat "$work/seen.icon")
# Width, height, then one ARGB value a pixel: the dark tile #384d6b, the light one #faa029.
case $icon in
  "_NET_WM_ICON = 64, 64, "*) ;;
  *) echo "the window has no 64 x 64 icon: ${icon:0:120}" >&2; status=1 ;;
esac
for colour in 0xff384d6b 0xfffaa029; do
  grep -q " $((colour))," <<<"$icon" || { echo "the window's icon has no pixel of $colour" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "the window is of class $class, with the game's icon"
exit "$status"
