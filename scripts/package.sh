#!/usr/bin/env bash
# Builds the Debian package of the desktop game into dist/ (quadflip_VERSION_ARCH.deb)
# from the optimised build, and checks it with lintian: an error fails, warnings are shown.
#   bash scripts/package.sh [BUILD_DIR]      (default build/release)
# A BUILD_DIR that is already configured (say CI's optimised build) is reused as it is.
# Needs the package group: bash scripts/setup-deps.sh core desktop package
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

for tool in cpack dpkg-shlibdeps dpkg-deb lintian gzip; do
  command -v "$tool" >/dev/null ||
    { echo "package: '$tool' is missing; run: bash scripts/setup-deps.sh core desktop package" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQF_WERROR=ON >/dev/null
fi
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
  { echo "package: $build is not an optimised (Release) build" >&2; exit 1; }
cmake --build "$build" -j "${QF_JOBS:-$(nproc)}" --target quadflip qf_install_files

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >"$build/cpack.log" 2>&1 ||
  { cat "$build/cpack.log" >&2; echo "package: cpack failed" >&2; exit 1; }
mkdir -p dist
debs=("$build"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package: cpack made no single .deb" >&2; exit 1; }
deb=dist/$(basename "${debs[0]}")
mv "${debs[0]}" "$deb"

# Errors fail; warnings and the rest are printed for a person to read.
lintian --fail-on error --display-info "$deb" | tee "$build/lintian.log"
echo "package: $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb --field "$deb" Depends
