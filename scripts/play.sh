#!/usr/bin/env bash
# Plays quadflip: installs what is missing, builds the optimised program and opens the
# game's window. Options after the script's own go to the program (quadflip --help).
#
#   bash scripts/play.sh [--dry-run] [quadflip options...]
#
# With no display ($DISPLAY and $WAYLAND_DISPLAY both empty) no window can open: it says
# so, and serves the web build on 127.0.0.1 instead (scripts/serve-web.sh), printing the
# address to open in a browser. --dry-run says which of the two it would do, and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

dry=0
if [ "${1:-}" = "--dry-run" ]; then
  dry=1
  shift
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: there is no display here (\$DISPLAY and \$WAYLAND_DISPLAY are empty): no window can open."
  if [ -f scripts/serve-web.sh ]; then
    echo "play: serving the game's web build on 127.0.0.1 instead; open the address below in a browser."
    [ $dry = 1 ] && { echo "play: would run scripts/serve-web.sh"; exit 0; }
    exec bash scripts/serve-web.sh
  fi
  echo "play: to play in a window, run this in a desktop session, or log in with 'ssh -X' from one;"
  echo "play: to replay a script without any display: quadflip --headless --script FILE."
  [ $dry = 1 ] && exit 0
  exit 1
fi

[ $dry = 1 ] && { echo "play: would build build/release and open the window"; exit 0; }
bash scripts/setup-deps.sh core desktop
echo "play: building (build/release)"
cmake --preset release >/dev/null
cmake --build build/release --target quadflip >build/release-play.log 2>&1 ||
  { tail -n 40 build/release-play.log >&2; echo "play: the build failed (log: build/release-play.log)" >&2; exit 1; }
exec build/release/app/quadflip "$@"
