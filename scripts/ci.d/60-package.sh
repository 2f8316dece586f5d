#!/usr/bin/env bash
# CI: the Debian package as people get it. Built as Debian builds a game (scripts/package.sh:
# its flags, hardened, lintian -EvIL +pedantic clean of errors and warnings), the same
# .deb byte for byte from a clone in another folder; installed into a throw-away root with
# dpkg, and run from there (so it finds its files from where it was put, not from the
# build tree): headless, a script that wins level 1; in a window under Xvfb, the same win
# stored in a store. The menu entry, icon, AppStream metainfo and manual page are where
# the menu and the software centre look, and valid; the removal leaves nothing behind.
# As root on a machine where the package is not installed, it is also installed for real
# with apt (its dependencies resolved) and purged again.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$SECONDS

bash scripts/setup-deps.sh core desktop package
bash scripts/package.sh
version=$(sed -n 's/^project(quadflip VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=dist/quadflip_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "package: scripts/package.sh made no $deb" >&2; exit 1; }
id=org.example.quadflip

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

echo "-- the same package from a clone in another folder"
# The clone is of the last commit: a tree with changes of its own is compared with a
# second clone instead.
git clone -q --no-hardlinks . "$work/elsewhere/quadflip-copy"
(cd "$work/elsewhere/quadflip-copy" && bash scripts/package.sh >"$work/elsewhere.log" 2>&1) ||
  { cat "$work/elsewhere.log"; fail "the clone in another folder did not package"; }
first=$deb
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "   (this tree has changes of its own: two clones compared)"
  git clone -q --no-hardlinks . "$work/there/q"
  (cd "$work/there/q" && bash scripts/package.sh >"$work/there.log" 2>&1) ||
    { cat "$work/there.log"; fail "the second clone did not package"; }
  first=$work/there/q/$deb
fi
cmp "$first" "$work/elsewhere/quadflip-copy/$deb" ||
  fail "two builds of one commit in two folders made different packages"
echo "   $(sha256sum "$deb" | cut -c1-16) from both"
rm -rf "$work/elsewhere" "$work/there"

echo "-- install into a throw-away root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
: >"$root/var/lib/dpkg/status"
# Its dependencies are this machine's, not the empty root's.
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not install the package into a folder"; }
prog=$root/usr/games/quadflip
[ -x "$prog" ] || fail "no program at /usr/games/quadflip"

echo "-- hardened as Debian builds it"
# Every check of hardening-check but control-flow marks, which Debian 12's C start files
# do not carry, so that no program linked there has them (/usr/bin/ls neither).
hardening-check --nocfprotection "$prog" || fail "hardening-check finds the program unhardened"
readelf -d "$prog" | grep -q 'NEEDED.*libstdc++' || fail "the program does not use the shared libstdc++"
! readelf -S "$prog" | grep -qE ' \.comment | \.note ' || fail "the program still has a .comment or .note section"

echo "-- where the menu and the software centre look"
share=$root/usr/share
desktop=$share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry at /usr/share/applications/$id.desktop"
desktop-file-validate "$desktop"
grep -qx 'Categories=Game;LogicGame;' "$desktop" || fail "the desktop entry is not in Game;LogicGame;"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ "$wm_class" = "$id" ] || fail "the desktop entry's StartupWMClass is '$wm_class', not $id"
exec_path=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ "$exec_path" = /usr/games/quadflip ] || fail "the desktop entry starts '$exec_path', not /usr/games/quadflip"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon '$icon'"
for size in 16 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x$size/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x$size icon '$icon'"
  file -b "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a $size x $size PNG"
  # The picture itself: each size is the SVG, drawn at that size.
  rsvg-convert -w "$size" -h "$size" web/favicon.svg | cmp -s - "$png" ||
    fail "the ${size}x$size icon is not web/favicon.svg drawn at that size"
done
meta=$share/metainfo/$id.metainfo.xml
[ -f "$meta" ] || fail "no AppStream metainfo at /usr/share/metainfo/$id.metainfo.xml"
appstreamcli validate --pedantic --no-net "$meta"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
  fail "the metainfo does not launch the desktop entry"
man=$share/man/man6/quadflip.6.gz
[ -f "$man" ] || fail "no manual page at /usr/share/man/man6/quadflip.6.gz"
page=$(MANWIDTH=80 man -l "$man" 2>&1)
grep -q "quadflip - a tile-flipping touch puzzle" <<<"$page" || { echo "$page"; fail "man -l shows no NAME"; }
# ... and in each shipped language, where man looks for that language's pages.
while read -r lang; do
  [ -f "$share/man/$lang/man6/quadflip.6.gz" ] || fail "no manual page in $lang at /usr/share/man/$lang/man6/quadflip.6.gz"
done < <(grep -v '^#' po/LINGUAS)
page=$(MANWIDTH=80 man -l "$share/man/de/man6/quadflip.6.gz" 2>&1)
grep -q "quadflip - ein Berührungsrätsel" <<<"$page" || { echo "$page"; fail "the German manual page's NAME is not German"; }
[ -f "$share/games/quadflip/privacy.html" ] || fail "no privacy page at /usr/share/games/quadflip/privacy.html"
for po in po/privacy/*.po; do
  tag=$(basename "$po" .po | tr _ -)
  [ -f "$share/games/quadflip/privacy.$tag.html" ] || fail "no privacy page in $tag at /usr/share/games/quadflip/privacy.$tag.html"
done
for f in copyright changelog.gz scripts.md; do
  [ -f "$share/doc/quadflip/$f" ] || fail "no /usr/share/doc/quadflip/$f"
done
# The installed page (and the README) tell every option of the installed program; --help names the
# installed copy of the script format, found from where the program is.
bash tests/package/man_options.sh "$prog" "$man" README.md
help=$("$prog" --help)
grep -q "see $share/doc/quadflip/scripts.md for the format" <<<"$help" ||
  { echo "$help"; fail "--help does not name the installed script format"; }

echo "-- the player's languages: a catalogue for each, found from where the program is"
while read -r lang; do
  case $lang in ''|'#'*) continue ;; esac
  [ -f "$share/locale/$lang/LC_MESSAGES/quadflip.mo" ] || fail "no /usr/share/locale/$lang/LC_MESSAGES/quadflip.mo"
  grep -q "^Comment\[$lang\]=" "$desktop" || fail "the desktop entry has no Comment in $lang"
  grep -q "<summary xml:lang=\"$lang\">" "$meta" || fail "the metainfo has no summary in $lang"
done <po/LINGUAS
printf 'frames 1\nprint text Play\nexpect text Play Spielen\n' >"$work/german.qf"
LANGUAGE=de "$prog" --headless --script "$work/german.qf" >/dev/null ||
  fail "the installed program does not speak German with LANGUAGE=de"

echo "-- the installed program tells its version, and wins level 1 headless"
[ "$("$prog" --version)" = "quadflip $version" ] || fail "--version does not say quadflip $version"
"$prog" --seed=3 --headless --script tests/scripts/play_level1.qf >"$work/headless.log" ||
  { cat "$work/headless.log"; fail "the installed program did not win level 1 headless"; }

echo "-- and in its window under Xvfb"
xvfb-run -a -s "-screen 0 1024x1024x24" \
  "$prog" --no-ads --prefs "$work/prefs.db" --script tests/package/win_level1_window.qf >"$work/window.log" 2>&1 ||
  { cat "$work/window.log"; fail "the installed program did not win level 1 in a window"; }
grep -E '^= window ' "$work/window.log"
grep -qx '= quit' "$work/window.log" || { cat "$work/window.log"; fail "the window did not close"; }
bash tests/package/window_identity.sh "$prog" "$wm_class"
"$prog" --headless --prefs "$work/prefs.db" --script tests/package/saved_level1.qf >/dev/null ||
  fail "the window's win was not in its store"

echo "-- removal leaves nothing behind"
dpkg --root="$root" --force-not-root --force-script-chrootless --purge quadflip >/dev/null
left=$(cd "$root" && find . -mindepth 1 -not -path ./var -not -path ./var/lib -not -path './var/lib/dpkg*' -print
       find var/lib/dpkg/info -name 'quadflip.*' -print)
[ -z "$left" ] || { echo "$left"; fail "the removal left files behind"; }

if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' quadflip 2>/dev/null | grep -q installed; then
  echo "-- installed on this machine with apt, then purged"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "./$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt could not install the package"; }
  listed=$(dpkg -L quadflip)
  man -w quadflip | grep -qx /usr/share/man/man6/quadflip.6.gz || fail "man does not find the page by name"
  /usr/games/quadflip --headless --script tests/scripts/play_level1.qf >/dev/null ||
    fail "the installed program did not win level 1"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 quadflip >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt could not remove the package"; }
  while read -r path; do
    [ -f "$path" ] && fail "$path is still there after the purge"
  done <<<"$listed"
  dpkg-query -W -f='${Status}' quadflip 2>/dev/null | grep -q installed && fail "the package is still installed"
fi
echo "package: built, installed, played, checked and removed in $((SECONDS - start)) s"
