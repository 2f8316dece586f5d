#!/usr/bin/env bash
# Builds the Debian package of the desktop game into dist/ (quadflip_VERSION_ARCH.deb)
# as Debian builds a game, and checks it with lintian: an error or a warning fails, the
# rest is shown.
#   bash scripts/package.sh [BUILD_DIR]      (default build/package)
# The build is optimised (Release) with Debian's flags (dpkg-buildflags, every hardening
# on: stack protector, fortified calls, read-only relocations bound at start, PIE), the
# C++ library shared as Debian ships it. The same commit gives the same .deb byte for
# byte, wherever it is built: the time stamps are the last commit's (SOURCE_DATE_EPOCH)
# and the build's own paths are mapped away.
# Needs the package group: bash scripts/setup-deps.sh core desktop package
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}

for tool in cpack dpkg-buildflags dpkg-shlibdeps dpkg-deb lintian gzip; do
  command -v "$tool" >/dev/null ||
    { echo "package: '$tool' is missing; run: bash scripts/setup-deps.sh core desktop package" >&2; exit 1; }
done

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "package: not in a git clone; set SOURCE_DATE_EPOCH to the release's time" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
# Files the build writes get the same mode wherever it runs.
umask 022

# Debian's flags for this source folder (its path mapped to '.' in what is compiled).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# The build folder's own path goes the same way, wherever the clone is.
here=$(pwd -P)
mkdir -p "$build"
bdir=$(cd "$build" && pwd -P)
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS) -ffile-prefix-map=$bdir=build"
# What newer dpkg-buildflags add with every hardening on (Debian 13), where this one does
# not: stack clash protection, and on x86 control-flow marks (which take effect only
# where the C library's start files carry them too: not Debian 12's).
case " $cxxflags " in *" -fstack-clash-protection "*) ;; *) cxxflags+=" -fstack-clash-protection" ;; esac
case "$(dpkg --print-architecture)" in
  amd64|i386) case " $cxxflags " in *" -fcf-protection"*) ;; *) cxxflags+=" -fcf-protection" ;; esac ;;
esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQF_WERROR=ON -DQF_TESTS=OFF -DQF_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j "${QF_JOBS:-$(nproc)}" --target quadflip qf_install_files

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >"$build/cpack.log" 2>&1 ||
  { cat "$build/cpack.log" >&2; echo "package: cpack failed" >&2; exit 1; }
mkdir -p dist
debs=("$build"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package: cpack made no single .deb" >&2; exit 1; }
deb=dist/$(basename "${debs[0]}")
mv "${debs[0]}" "$deb"

# Errors and warnings fail; the rest is printed for a person to read. The tags that are
# as they should be are overridden with their reason (packaging/lintian-overrides).
lintian -EvIL +pedantic --fail-on error,warning "$deb" | tee "$build/lintian.log"
echo "package: $deb ($(stat -c %s "$deb") bytes, $(sha256sum "$deb" | cut -c1-16)) from $here"
dpkg-deb --field "$deb" Depends
