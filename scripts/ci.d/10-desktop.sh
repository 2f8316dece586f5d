#!/usr/bin/env bash
# CI: the desktop game as players get it (the optimised build), in a real window on a
# private Xvfb that the tests start themselves: a scripted play of title, Play, Level1,
# the winning move and the return, with the tile colours read back from screenshots;
# every screen compared with docs/screens; resizing, minimising, closing, no audio
# device. Then the play command's choice with and without a display.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup-deps.sh core desktop
build=build/ci-desktop
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQF_WERROR=ON -DQF_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target quadflip sdl_tests
ctest --test-dir "$build" -L desktop -j "$(nproc)" --output-on-failure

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
