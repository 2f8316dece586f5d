#!/usr/bin/env bash
# Serves the web page on 127.0.0.1 for playing, building it first if it is missing
# or older than its sources.
#   scripts/serve-web.sh [PORT]     (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
case "$port" in
  ''|*[!0-9]*) echo "serve-web: the port must be a number, not '$port'" >&2; exit 2 ;;
esac
dist=web/dist
if [ ! -e "$dist/index.html" ] || [ ! -e "$dist/sw.js" ] ||
   [ -n "$(find host app Scripts Game Scenes Admob web CMakeLists.txt -newer "$dist/sw.js" \
            -not -path 'web/dist*' -not -path 'web/node_modules*' -not -path 'web/test-results*' -print -quit)" ]; then
  bash scripts/build-web.sh "$dist"
fi
echo "quadflip: open http://127.0.0.1:$port/ (the developer's page, with quadflip.run: http://127.0.0.1:$port/dev.html; Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dist"
