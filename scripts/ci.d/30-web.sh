#!/usr/bin/env bash
# The web page: built with Debian's emscripten, then played in Debian's Chromium by
# the browser tests (playwright-core from npm drives it; no browser is downloaded).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup-deps.sh web
bash scripts/build-web.sh web/dist
cd web
npm ci --no-audit --no-fund --loglevel=error
QF_WEB_DIST="$PWD/dist" npm test
# The first-frame figure for bench/run (measured, not judged here).
QF_WEB_DIST="$PWD/dist" NODE_PATH="$PWD/node_modules" node ../bench/web-first-frame.js
