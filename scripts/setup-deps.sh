#!/usr/bin/env bash
# Installs the Debian packages quadflip needs, only those that are missing.
#   scripts/setup-deps.sh [core] [desktop] [web] [fuzz] [package]   (default: all)
set -euo pipefail

want=("$@")
[ ${#want[@]} -eq 0 ] && want=(core desktop web fuzz package)

pkgs=()
for group in "${want[@]}"; do
  case "$group" in
    # librsvg2-bin draws the PNG icons from the one SVG (packaging/, the page).
    # strace ends a program at a chosen commit of its store (tests/durability); gdb takes
    # the stacks of a program that hangs in those tests.
    core) pkgs+=(build-essential cmake ninja-build pkg-config clang-format libsqlite3-dev
                 libgtest-dev libgmock-dev libbenchmark-dev valgrind librsvg2-bin strace gdb gettext
                 python3) ;;
    # xprop (x11-utils) reads the window's class and icon in the tests.
    # libglib2.0-bin: glib-compile-schemas, for the test of the desktop's animation setting
    # (the window reads it through GIO, libglib2.0-0, loaded when asked).
    # libxtst-dev: the click-to-pixel bench presses the mouse through XTest.
    # HarfBuzz shapes and FriBidi orders the window's text, fontconfig finds its fonts:
    # DejaVu for Latin, Greek and Cyrillic, Noto for Arabic, Devanagari and CJK.
    desktop) pkgs+=(libsdl2-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev
                    fonts-dejavu-core fonts-noto-core fonts-noto-cjk fontconfig zlib1g-dev
                    xvfb xauth pulseaudio x11-utils libxtst-dev libglib2.0-bin) ;;
    # The page is played in the three engines of phones' browsers: Chromium, Firefox ESR
    # (over WebDriver BiDi, which it speaks itself) and WebKitGTK (through WebKitWebDriver,
    # in a window on Xvfb).
    web) pkgs+=(gettext emscripten binaryen terser nodejs npm chromium python3 librsvg2-bin
                firefox-esr webkit2gtk-driver xvfb xauth) ;;
    fuzz) pkgs+=(clang-14 libclang-rt-14-dev) ;;
    # The Debian package: building it, checking it (hardening-check is devscripts'), and
    # checking what it installs.
    package) pkgs+=(dpkg-dev lintian desktop-file-utils appstream man-db file devscripts) ;;
    *) echo "setup-deps: unknown group '$group' (core, desktop, web, fuzz, package)" >&2; exit 2 ;;
  esac
done

# npm may come inside another build of nodejs (which then conflicts with Debian's npm).
provided() { [ "$1" = npm ] && command -v npm >/dev/null; }

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || provided "$p" ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install (a second run side by side, the system's own updates) may hold apt's
# lock: wait for it, up to a quarter of an hour, rather than stop.
wait_lock=(-o DPkg::Lock::Timeout=900)
$SUDO apt-get "${wait_lock[@]}" update -qq
$SUDO apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}"
