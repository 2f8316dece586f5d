#!/usr/bin/env bash
# Builds the web page into one folder ready for any static host (default web/dist; see
# scripts/bundle-web.sh for what is in it) and the same as dist/quadflip-web-VERSION.tar.gz.
# Prints the page's size (html + js + service worker + wasm, each gzip -9: what a visit
# loads) and fails when it is over the budget in scripts/page-budget (or
# QF_PAGE_BUDGET=BYTES, for this build); then each language's catalogue, which a page in
# that language loads besides, and the developer's page's (dev.html, the same game with
# the script runner), which no visit loads and no budget holds.
#   scripts/build-web.sh [OUT_DIR]
# Needs Debian's emscripten (scripts/setup-deps.sh web). Nothing is downloaded: the
# compiler's library cache is Debian's, frozen, seen through a folder of links.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-web/dist}
build=build/web

budget=${QF_PAGE_BUDGET:-$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' scripts/page-budget)}
[[ "$budget" =~ ^[1-9][0-9]*$ ]] || { echo "build-web: the page budget '$budget' is not a number of bytes (QF_PAGE_BUDGET or scripts/page-budget)" >&2; exit 2; }

for tool in emcmake emcc em-config node terser wasm-opt; do
  command -v "$tool" >/dev/null || { echo "build-web: '$tool' is missing; run: bash scripts/setup-deps.sh web" >&2; exit 1; }
done

# The optimised link runs Node tools that need Debian's Node modules.
export NODE_PATH=/usr/share/nodejs
shipped=$(env -u EM_CACHE em-config CACHE)
export EM_CACHE=$PWD/$build/emcache
version=$(emcc -dumpversion)
if [ "$(cat "$EM_CACHE/.qf-version" 2>/dev/null)" != "$version" ]; then
  rm -rf "$EM_CACHE"
  mkdir -p "$EM_CACHE"
  cp -as "$shipped/." "$EM_CACHE/"
  echo "$version" > "$EM_CACHE/.qf-version"
fi

# Link-time optimisation: the whole program is optimised as one, with the LTO builds of
# the C and C++ libraries that Debian's emscripten ships (a tenth less wasm code).
# -finline-functions undoes the -fno-inline-functions that emcc adds at -Oz: string_view,
# span and the other one-line members then fold into their callers instead of staying
# calls, and the wasm is a seventh smaller.
# -fno-c++-static-destructors: the page never exits (its runtime stays up until the tab
# closes), so no static object's destructor ever runs there; they are not compiled in.
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQF_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fno-exceptions -fno-rtti -fno-c++-static-destructors -flto" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -finline-functions -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-Oz -flto" >/dev/null
cmake --build "$build"

if [ -e "$EM_CACHE/ports" ] || [ -e "$EM_CACHE/ports-builds" ]; then
  echo "build-web: the build fetched ports into $EM_CACHE; it must use Debian's packages only" >&2
  exit 1
fi

# The compiled programs where the browser tests also find them (they bundle builds of
# their own): the player's page (quadflip) and the developer's (quadflip-dev, with the
# script runner).
mkdir -p "$build/program"
finish() {
  # The optimiser once more on the linked wasm (emcc's own run stops a little short of
  # it), then its constant data as one segment: fewer bytes once compressed (see the script).
  wasm-opt -Oz --converge "$build/app/$1.wasm" -o "$build/program/$1.opt.wasm"
  python3 scripts/wasm-one-data-segment.py "$build/program/$1.opt.wasm" "$build/program/$1.wasm"
  rm "$build/program/$1.opt.wasm"
  # The code joins the page at once, while its wasm compiles: Module.wasm is the page's
  # promise of the compiled wasm (web/index.html), which the code instantiates once it is
  # kept; the code's own parse and set-up meet no wait.
  local from='WebAssembly.instantiate(Module["wasm"],imports)'
  [ "$(grep -o -F -- "$from" "$build/app/$1.js" | wc -l)" -eq 1 ] ||
    { echo "build-web: expected '$from' once in $build/app/$1.js" >&2; exit 1; }
  awk -v from="$from" -v to='Module["wasm"].then(function(wasm){return WebAssembly.instantiate(wasm,imports)})' \
    '{ i = index($0, from); if (i) $0 = substr($0, 1, i - 1) to substr($0, i + length(from)); print }' \
    "$build/app/$1.js" >"$build/program/$1.waits.js"
  # The JavaScript as the page gets it: terser folds the code and gives the names that stay
  # inside the file one or two letters (there is no Closure compiler in Debian's emscripten);
  # Module stays: the page hands the compiled wasm over in it.
  terser "$build/program/$1.waits.js" --compress passes=2 --mangle reserved=[Module] --toplevel -o "$build/program/$1.js"
  rm "$build/program/$1.waits.js"
}
finish quadflip
finish quadflip-dev
bash scripts/bundle-web.sh "$out" "$build/program/quadflip.js" "$build/program/quadflip.wasm" \
  "$build/program/quadflip-dev.js" "$build/program/quadflip-dev.wasm"

# The folder as one file, for a host's upload or a release.
version=$(sed -n 's/^project(quadflip VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p dist
tarball=dist/quadflip-web-$version.tar.gz
# Its files keep the build's time (bundle-web.sh stamps them), so that a host that answers
# by date never takes a new build for the one it has.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$(bash scripts/build-time.sh)" --transform "s,^\.,quadflip-web-$version," \
  -C "$out" -cf - . | gzip -9 -n >"$tarball"
echo "web bundle: $tarball"

gz() { gzip -9 -c "$1" | wc -c; }
html=$(gz "$out/index.html")
js=$(gz "$out"/quadflip.*.js)
wasm=$(gz "$out"/quadflip.*.wasm)
sw=$(gz "$out/sw.js")
total=$((html + js + sw + wasm))
echo "web page in $out: $total bytes gzip -9 (html $html + js $js + service worker $sw + wasm $wasm; budget $budget)"
# Each language's catalogue, which only a page in that language fetches (beside the page).
for f in "$out"/lang/*.json; do
  [ -f "$f" ] && echo "catalogue $(basename "$f" .json): $(gz "$f") bytes gzip -9 ($(wc -c <"$f") bytes), fetched only by a page in that language"
done
dev_html=$(gz "$out/dev.html")
dev_js=$(gz "$out"/quadflip-dev.*.js)
dev_wasm=$(gz "$out"/quadflip-dev.*.wasm)
echo "developer's page (dev.html): $((dev_html + dev_js + dev_wasm)) bytes gzip -9 (html $dev_html + js $dev_js + wasm $dev_wasm)"
if [ "$total" -gt "$budget" ]; then
  echo "build-web: the page is $total bytes gzip -9, $((total - budget)) over its budget of $budget bytes" >&2
  exit 1
fi
