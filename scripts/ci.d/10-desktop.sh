#!/usr/bin/env bash
# CI: the desktop game as players get it: the README's `release` preset, built whole
# (tests and benchmarks included) with GCC, and every test of it run, among them the
# desktop ones in a real window on a private Xvfb that the tests start themselves (a
# scripted play of title, Play, Level1, the winning move and the return, with the tile
# colours read back from screenshots; every screen compared with docs/screens;
# resizing, minimising, closing, no audio device, no display). clang's build and its
# warnings are the sanitizer step's (the `asan` preset is built with clang), so the
# release preset is GCC's alone. Then the play command's choice with and without a
# display.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup-deps.sh core desktop
jobs=$(nproc)
# The tests in a window (and the programs' runs under Xvfb) spend most of their time
# waiting on frames paced in real time: as the presets do, at least 8 run at once,
# however few the cores.
tests=$((jobs > 8 ? jobs : 8))
cmake --preset release >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$tests" --output-on-failure

echo "== play.sh with and without a display"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/play.sh --dry-run)
echo "$out"
grep -q "there is no display here" <<<"$out" || { echo "play.sh did not say there is no display" >&2; exit 1; }
if [ -f scripts/serve-web.sh ]; then
  grep -q "serve-web.sh" <<<"$out" || { echo "play.sh did not choose the web build" >&2; exit 1; }
fi
out=$(DISPLAY=:0 bash scripts/play.sh --dry-run)
echo "$out"
grep -q "open the window" <<<"$out" || { echo "play.sh did not choose the window" >&2; exit 1; }
