#!/usr/bin/env bash
# The window is tied to its menu entry: under Xvfb, PROGRAM's window has the class CLASS
# (WM_CLASS, what a desktop entry's StartupWMClass names) and an icon (_NET_WM_ICON)
# that is the game's picture: 64 x 64, with its two tile colours.
#   tests/package/window_identity.sh PROGRAM CLASS
set -uo pipefail
program=$1 class=$2
for tool in xvfb-run xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/setup-deps.sh desktop" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'frames 600\n' >"$work/wait.qf"
cat >"$work/look.sh" <<'LOOK'
program=$1 script=$2 out=$3
"$program" --no-ads --script "$script" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  if xprop -name quadflip -notype WM_CLASS >"$out.class" 2>/dev/null; then
    xprop -name quadflip -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$out.icon" 2>&1
    break
  fi
  sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
LOOK
xvfb-run -a -s "-screen 0 1024x1024x24" bash "$work/look.sh" "$program" "$work/wait.qf" "$work/seen"
[ -s "$work/seen.class" ] || { echo "no window named quadflip appeared" >&2; exit 1; }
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
