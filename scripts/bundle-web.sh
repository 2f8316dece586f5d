#!/usr/bin/env bash
# Makes the page's folder for any static host from the compiled program (quadflip.js and
# quadflip.wasm, as build-web.sh compiles them) and the page's own files in web/:
#   quadflip.HASH.js, quadflip.HASH.wasm  the code, named by a hash of their contents: a
#                                         host or browser may keep them for ever
#   index.html, sw.js, the manifest, the icons and pages
#                                         fixed names, to be checked again on each visit
#   lang/LL.json, lang/privacy.LL.html    each language's catalogue (from po/LL.po, as the
#                                         desktop's) and privacy page, fetched only by a
#                                         page in that language; fixed names
#   _headers                              those two cache rules, for hosts that read it
#   dev.html, quadflip-dev.HASH.js, quadflip-dev.HASH.wasm
#                                         the developer's page (given DEV_JS and DEV_WASM):
#                                         index.html with the code that has the script
#                                         runner (window.quadflip.run)
# The service worker lists this build's files, under a cache of this build's own: the
# player's page's, not the developer's, which is loaded only when opened.
# Every file is stamped with the build's time: SOURCE_DATE_EPOCH where it is set, else the
# last commit's (the current time for a tree with changes not committed). A host that
# answers by modification time (304 Not Modified) then always sees a newer build as newer.
#   scripts/bundle-web.sh OUT_DIR JS WASM [DEV_JS DEV_WASM]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 3 ] || [ $# -eq 5 ] || { echo "usage: scripts/bundle-web.sh OUT_DIR JS WASM [DEV_JS DEV_WASM]" >&2; exit 2; }
out=$1 js=$2 wasm=$3 dev_js=${4:-} dev_wasm=${5:-}
for f in "$js" "$wasm" $dev_js $dev_wasm; do
  [ -f "$f" ] || { echo "bundle-web: no $f (scripts/build-web.sh compiles it)" >&2; exit 1; }
done
hash() { sha256sum "$1" | cut -c1-12; }
# Replaces $2 by $3 in file $1, which must hold $2 exactly once.
swap() {
  local n
  n=$(grep -o -F -- "$2" "$1" | wc -l)
  [ "$n" -eq 1 ] || { echo "bundle-web: expected '$2' once in $1, found it $n times" >&2; exit 1; }
  local tmp=$1.tmp
  awk -v from="$2" -v to="$3" '{ i = index($0, from); if (i) $0 = substr($0, 1, i - 1) to substr($0, i + length(from)); print }' "$1" >"$tmp"
  mv "$tmp" "$1"
}

rm -rf "$out"
mkdir -p "$out"
# A page's code under names of its contents: NAME.HASH.wasm, and NAME.HASH.js, whose
# hash takes in its wasm's name too: a new wasm renames both, and the code's name alone
# says which build an index.html is (the worker checks it). Sets wasm_name and code_name.
code() {
  local name=$1 js=$2 wasm=$3
  wasm_name=$name.$(hash "$wasm").wasm
  cp "$wasm" "$out/$wasm_name"
  code_name=$name.$( (cat "$js"; echo "$wasm_name") | sha256sum | cut -c1-12).js
  cp "$js" "$out/$code_name"
}
code quadflip "$js" "$wasm"
js_name=$code_name player_wasm=$wasm_name

# The page's own files: everything a browser fetches from web/ (not the tests' files).
for f in web/*.html web/*.svg web/*.png web/*.ico web/*.css web/*.webmanifest; do
  [ -f "$f" ] && cp "$f" "$out/"
done
# The privacy page's list of what is kept, written from the store's keys.
cmake -DPAGE=web/privacy.html -DKEYS=Game/Rules/StoreKeys.h -DOUT="$out/privacy.html" -P scripts/privacy-page.cmake
# The catalogues of the player's languages, made from the same po/LL.po files as the
# desktop's (checked by msgfmt), each named by its language's BCP 47 tag (pt_BR.po: pt-BR,
# en@pseudo.po: en-x-pseudo); then their privacy pages, from web/privacy.html and
# po/privacy/LL.po (scripts/web-languages.py).
command -v msgfmt >/dev/null || { echo "bundle-web: msgfmt is missing: bash scripts/setup-deps.sh web" >&2; exit 1; }
mkdir -p "$out/lang"
langs=
for po in po/*.po; do
  [ -f "$po" ] || continue
  tag=$(basename "$po" .po | sed -e 's/_/-/g' -e 's/@/-x-/')
  python3 scripts/web-languages.py catalogue "$po" "$out/lang/$tag.json" || { echo "bundle-web: no catalogue for the page from $po" >&2; exit 1; }
  langs="$langs${langs:+ }$tag"
done
QF_PRIVACY_PAGE="$out/privacy.html" python3 scripts/web-languages.py privacy "$out/lang" $langs
# The chooser of the player's language (web/language.js), folded by terser, in each page
# that needs it, with this build's languages.
chooser=$(sed "s/@LANGS@/$langs/" web/language.js | NODE_PATH=${NODE_PATH:-/usr/share/nodejs} terser --compress passes=2 --mangle)
inline() {
  swap "$1" '<script src="language.js"></script>' '<script>@CHOOSER@</script>'
  CHOOSER=$chooser awk '{ i = index($0, "@CHOOSER@"); if (i) $0 = substr($0, 1, i - 1) ENVIRON["CHOOSER"] substr($0, i + 9); print }' "$1" >"$1.tmp"
  mv "$1.tmp" "$1"
}
inline "$out/privacy.html"
# The page's own script as served: its comment lines are for the source, as the worker's.
sed '/^ *\/\/ /d' web/index.html >"$out/index.html"
inline "$out/index.html"
# Without JavaScript the page cannot pick a language: its <noscript> says the one thing a
# player must know in every language it has, each from that language's catalogue.
noscript=$(sed -n 's/.*<!--lang:\(.*\)-->.*/\1/p' web/index.html)
[ -n "$noscript" ] || { echo "bundle-web: web/index.html has no <!--lang:TEXT--> in its <noscript>" >&2; exit 1; }
lines=$(python3 scripts/web-languages.py noscript "$noscript" $langs)
NS="<!--lang:$noscript-->" LINES=$lines awk '{ i = index($0, ENVIRON["NS"]); if (i) $0 = substr($0, 1, i - 1) ENVIRON["LINES"] substr($0, i + length(ENVIRON["NS"])); print }' "$out/index.html" >"$out/index.html.tmp"
mv "$out/index.html.tmp" "$out/index.html"
# The page asks for both at once, and hands the compiled wasm to the code.
swap "$out/index.html" "'quadflip.js'" "'$js_name'"
swap "$out/index.html" "'quadflip.wasm'" "'$wasm_name'"
# Its own script, with the chooser before it as one (one hash in its policy), folded by
# terser too, as the code is (its top-level names, which the code and the page's handlers
# use, stay).
python3 - "$out/index.html" <<'PY'
import os, re, subprocess, sys
path = sys.argv[1]
page = open(path, encoding='utf-8').read()
if page.count('</script>\n<script>') != 1:
    sys.exit('bundle-web: expected the chooser just before the script in %s' % path)
page = page.replace('</script>\n<script>', '\n')
env = dict(os.environ, NODE_PATH=os.environ.get('NODE_PATH', '/usr/share/nodejs'))
def fold(m):
    out = subprocess.run(['terser', '--compress', 'passes=2', '--mangle'], input=m.group(1), capture_output=True,
                         text=True, env=env)
    if out.returncode:
        sys.exit('bundle-web: terser failed on the script of %s: %s' % (path, out.stderr))
    return '<script>%s</script>' % out.stdout.strip()
open(path, 'w', encoding='utf-8').write(re.sub(r'<script>(.*?)</script>', fold, page, flags=re.S))
PY
# Each page's Content-Security-Policy, in its own head (after its charset; the desktop
# program's copy of the privacy page, opened from a file, has none): what the site itself serves, and of
# inline code only the page's own script and style, and the game's code (CODE: the page
# runs its text, which it fetched itself), by their hashes (computed here, on the page as
# served). The wasm may be compiled ('wasm-unsafe-eval'); nothing else may be evaluated,
# embedded or based elsewhere. frame-ancestors is no meta tag's: _headers has it.
#   csp PAGE [CODE]
csp() {
  python3 - "$@" <<'PY'
import base64, hashlib, re, sys
path = sys.argv[1]
page = open(path, encoding='utf-8').read()
sha = lambda b: " 'sha256-%s'" % base64.b64encode(hashlib.sha256(b).digest()).decode()
def hashes(tag):
    return ''.join(sha(t.encode()) for t in re.findall(r'<%s>(.*?)</%s>' % (tag, tag), page, re.S))
script, style = hashes('script'), hashes('style')
if len(sys.argv) > 2:
    script += sha(open(sys.argv[2], 'rb').read())
policy = "default-src 'self'; script-src 'self'%s 'wasm-unsafe-eval'; style-src 'self'%s; " \
         "object-src 'none'; base-uri 'none'; form-action 'none'" % (script, style)
head = '<meta charset="utf-8">\n'
if page.count(head) != 1 or 'Content-Security-Policy' in page:
    sys.exit('bundle-web: expected one %r and no policy yet in %s' % (head.strip(), path))
meta = '<meta http-equiv="Content-Security-Policy" content="%s">\n' % policy
open(path, 'w', encoding='utf-8').write(page.replace(head, head + meta))
PY
}
csp "$out/index.html" "$out/$js_name"
csp "$out/privacy.html"
# The icons, drawn from the one picture (web/favicon.svg): the page's, and a maskable one
# whose tiles keep inside the central circle (80% across) that a launcher may crop to,
# on a full white square.
command -v rsvg-convert >/dev/null || { echo "bundle-web: rsvg-convert is missing: bash scripts/setup-deps.sh web" >&2; exit 1; }
for size in 192 512; do
  rsvg-convert -w $size -h $size web/favicon.svg -o "$out/icon-$size.png"
done
inner=$(sed -e 's/^<svg[^>]*>//' -e 's/<\/svg>$//' web/favicon.svg)
printf '%s' "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\"><rect width=\"64\" height=\"64\" fill=\"#fff\"/><g transform=\"translate(10.24 10.24) scale(0.68)\">$inner</g></svg>" |
  rsvg-convert -w 512 -h 512 -o "$out/icon-maskable-512.png"

files=$(cd "$out" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort)
lang_files=$(cd "$out" && find lang -type f | LC_ALL=C sort)
# The developer's page: index.html with the code that runs scripts in place of the
# player's; not in the worker's list (made after it).
dev_files=
if [ -n "$dev_js" ]; then
  code quadflip-dev "$dev_js" "$dev_wasm"
  dev_files="dev.html $code_name $wasm_name"
  # Its own policy, for its own script and code.
  sed -e "s/$js_name/$code_name/g" -e "s/$player_wasm/$wasm_name/g" -e '/http-equiv="Content-Security-Policy"/d' \
    "$out/index.html" >"$out/dev.html"
  grep -q -E "[\"']$code_name[\"']" "$out/dev.html" || { echo "bundle-web: dev.html does not load $code_name" >&2; exit 1; }
  csp "$out/dev.html" "$out/$code_name"
fi
build=$( (cd "$out" && cat $files $lang_files) | cat - web/sw.js | sha256sum | cut -c1-12)
list=$(printf '%s\n' $files | sed "s/.*/'&'/" | paste -sd, | sed 's/,/, /g')
# The worker as served: its comments are for the source.
sed '/^ *\/\//d' web/sw.js >"$out/sw.js"
swap "$out/sw.js" "@BUILD@" "$build"
swap "$out/sw.js" "'@FILES@'" "$list"
swap "$out/sw.js" "@CODE@" "$js_name"
# The tab's icon, which the worker keeps from its own copy: one line, in its quotes.
grep -q "['\\]" web/favicon.svg && { echo "bundle-web: web/favicon.svg has a quote or a backslash: the worker cannot carry it" >&2; exit 1; }
swap "$out/sw.js" "@ICON@" "$(tr -d '\n' <web/favicon.svg)"
# Its code folded by terser, as the page's is, in the JavaScript of 2015 (arrows: every
# browser with service workers and WebAssembly has it); its first lines, up to the first
# empty one (the build, the cache's name, the files), stay as written: they say which
# build it is.
sed '/^$/q' "$out/sw.js" >"$out/sw.js.head"
sed '1,/^$/d' "$out/sw.js" | NODE_PATH=${NODE_PATH:-/usr/share/nodejs} terser --ecma 2015 --compress passes=2,unsafe_arrows=true \
  --format wrap_func_args=false --mangle >"$out/sw.js.body"
cat "$out/sw.js.head" "$out/sw.js.body" >"$out/sw.js"
rm "$out/sw.js.head" "$out/sw.js.body"

{
  echo "# Cache rules for this folder on a static host (this file's format is read by some hosts;"
  echo "# elsewhere set the same headers). Fixed names are checked again on each visit; the"
  echo "# code's names change with its contents, so any copy of them stays right."
  echo "# Every file: no page of another site may frame these, no file is taken for another"
  echo "# type than it is sent as, and no address is told to the sites that a page links to."
  printf '/*\n'
  printf '  %s\n' "Content-Security-Policy: frame-ancestors 'none'" "X-Frame-Options: DENY" \
    "X-Content-Type-Options: nosniff" "Referrer-Policy: no-referrer"
  for f in / $files sw.js $dev_files $lang_files; do
    case "$f" in
      quadflip.*.js|quadflip.*.wasm|quadflip-dev.*.js|quadflip-dev.*.wasm) rule="public, max-age=31536000, immutable" ;;
      *) rule="no-cache" ;;
    esac
    printf '/%s\n  Cache-Control: %s\n' "${f#/}" "$rule"
  done
} >"$out/_headers"
stamp=$(bash scripts/build-time.sh)
find "$out" -exec touch -h -d "@$stamp" {} +
echo "bundle-web: $out holds build $build ($js_name, $player_wasm${dev_files:+; the developer page: $dev_files})"
