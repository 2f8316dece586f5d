#!/usr/bin/env bash
# The web page: built with Debian's emscripten, then played in Debian's Chromium (and the
# player's part also in Firefox ESR and WebKitGTK, web/test/engines.js) by
# the browser tests (playwright-core from npm drives it; no browser is downloaded),
# served from the unpacked web bundle, the artefact a host gets.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup-deps.sh web
bash scripts/build-web.sh web/dist
version=$(sed -n 's/^project(quadflip VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
site=build/web/site
rm -rf "$site"
mkdir -p "$site"
tar -xzf "dist/quadflip-web-$version.tar.gz" -C "$site" --strip-components=1
diff -r web/dist "$site" >/dev/null || { echo "web: the bundle is not the built folder" >&2; exit 1; }
# Its files carry the build's time, never 1970: a host that answers by date must see a
# new build as new.
stale=$(find "$site" -type f ! -newermt 2020-01-01 | head -n 3)
[ -z "$stale" ] || { echo "web: the bundle's files are not stamped with the build's time: $stale" >&2; exit 1; }
site=$PWD/$site
cd web
npm ci --no-audit --no-fund --loglevel=error
QF_WEB_DIST="$site" npm test
# The first-frame figures for bench/run (measured, not judged here; a few loads of each).
QF_WEB_DIST="$PWD/dist" NODE_PATH="$PWD/node_modules" node ../bench/web-first-frame.js --quick
