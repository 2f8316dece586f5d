#!/usr/bin/env python3
"""The page's languages: the game's catalogues and the privacy page, made at build time.

A catalogue for the page is the game's po/LL.po (checked by msgfmt, as the desktop's) as a
small JSON file: its texts ("t": a text's translation, or a count's forms in order), whether
the language is written right to left ("r") and its plural rule compiled into data ("p":
the form of each count below 200; a count n above takes that of 100 + n % 100, which the
build checks against the rule itself below 100 000), so that the page needs no script
engine and no expression reader of its own.

web/privacy.html is the privacy page as written; po/privacy/LL.po holds its texts in the
language LL (one entry a heading, paragraph, list item, title or foot, as they read in the
page, with their markup). The names the game keeps (mode, Save, Best1, ...) and the file's
path stay as they are in every language: a translation that changes one is refused.

  scripts/web-languages.py catalogue PO OUT.json   one catalogue for the page
  scripts/web-languages.py privacy-pot             po/privacy/privacy.pot, on stdout
  scripts/web-languages.py noscript TEXT TAG...     TEXT in each language, as the page's
                                                   <noscript> paragraphs, on stdout
  scripts/web-languages.py privacy OUT_DIR TAG...  OUT_DIR/privacy.TAG.html for each language
                                                   (BCP 47 tags, as the catalogues are
                                                   named: pt-BR reads po/privacy/pt_BR.po)
"""
import gettext
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
# The English page as the build made it (its list of what is kept written from the
# store's keys), or the page as written.
PAGE = os.environ.get("QF_PRIVACY_PAGE") or os.path.join(ROOT, "web", "privacy.html")
BLOCK = re.compile(r"<(title|h1|h2|p|li|footer)\b([^>]*)>(.*?)</\1>", re.S)
# What the reader's language does not change: the names of what is kept, paths, code.
FIXED = re.compile(r"<(?:b|code)>.*?</(?:b|code)>")
CHOOSER = re.compile(r'<script src="language.js"></script>\n<script>.*?</script>\n', re.S)
RTL = {"ar", "he", "fa", "ur", "ps", "yi", "dv", "ckb", "sd", "ug"}


def read_mo(po):
    """The catalogue msgfmt --check makes of po, as Python's gettext reads it."""
    with tempfile.TemporaryDirectory() as tmp:
        mo = os.path.join(tmp, "words.mo")
        subprocess.run(["msgfmt", "--check", "-o", mo, po], check=True)
        with open(mo, "rb") as f:
            return gettext.GNUTranslations(f)


def plural_table(rule, forms, name):
    """The forms of the counts 0 to 199 by the rule (a function of n), checked to hold for
    every count below 100 000 as the page reads it: n above 199 as 100 + n % 100."""
    table = [rule(n) for n in range(200)]
    for n in range(100000):
        index = rule(n)
        if not 0 <= index < forms:
            sys.exit("web-languages: %s: its plural rule gives form %d of %d for %d" % (name, index, forms, n))
        if index != table[n if n < 200 else 100 + n % 100]:
            sys.exit("web-languages: %s: its plural rule gives %d for %d, which the page would not "
                     "(it reads counts above 199 as 100 + n %% 100)" % (name, index, n))
    return table


def catalogue(po, out, tag):
    words = read_mo(po)
    texts = {}
    for key, msgstr in words._catalog.items():
        if isinstance(key, tuple):
            texts.setdefault(key[0], {})[key[1]] = msgstr
        elif key and msgstr:
            texts[key] = msgstr
    forms = 2
    m = re.search(r"nplurals\s*=\s*(\d+)", words.info().get("plural-forms", ""))
    if m:
        forms = int(m.group(1))
    for key, value in texts.items():
        if isinstance(value, dict):
            texts[key] = [value[i] for i in sorted(value)]
    data = {"r": 1 if tag.split("-")[0] in RTL else 0,
            "p": plural_table(words.plural, forms, po), "t": texts}
    with open(out, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def text(inner):
    return " ".join(inner.split())


def blocks(html):
    return [(m, text(m.group(3))) for m in BLOCK.finditer(html)]


def po_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def pot(html):
    out = ['# The privacy page\'s texts (web/privacy.html), to translate in po/privacy/LL.po.',
           '# Keep the markup, and keep the names in <b> and <code> as they are.',
           'msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', '']
    seen = set()
    for _, msgid in blocks(html):
        if msgid in seen:
            continue
        seen.add(msgid)
        out += ["msgid " + po_string(msgid), 'msgstr ""', ""]
    return "\n".join(out)


def page(html, tag, po):
    words = read_mo(po)
    problems = []

    def translated(m):
        msgid = text(m.group(3))
        msgstr = words.gettext(msgid)
        if msgid not in words._catalog:
            problems.append('%s has no translation of "%s"' % (po, msgid[:60]))
        elif sorted(FIXED.findall(msgid)) != sorted(FIXED.findall(msgstr)):
            problems.append('%s changes the names in "%s": keep %s as they are'
                            % (po, msgid[:60], ", ".join(FIXED.findall(msgid))))
        return "<%s%s>%s</%s>" % (m.group(1), m.group(2), msgstr, m.group(1))

    out = BLOCK.sub(translated, html)
    if problems:
        sys.exit("web-languages: " + "\n  ".join(problems))
    direction = "rtl" if tag.split("-")[0] in RTL else "ltr"
    out = out.replace('<html lang="en">', '<html lang="%s" dir="%s">' % (tag, direction), 1)
    # The page is in its language already: no choosing.
    return CHOOSER.sub("", out, count=1)


def noscript(msgid, tags):
    """The page's line for a browser without JavaScript in each language but English: one
    paragraph each, in its language and direction, from that language's catalogue."""
    lines = []
    for tag in tags:
        if "-x-" in tag or tag == "en":
            continue
        po = os.path.join(ROOT, "po", tag.replace("-", "_") + ".po")
        said = read_mo(po).gettext(msgid)
        if said == msgid:
            sys.exit('web-languages: %s has no translation of "%s"' % (po, msgid))
        said = said.replace("&", "&amp;").replace("<", "&lt;")
        rtl = " dir=rtl" if tag.split("-")[0] in RTL else ""
        lines.append("<p lang=%s%s>%s</p>" % (tag, rtl, said))
    return "".join(lines)


def main(argv):
    if len(argv) >= 3 and argv[1] == "noscript":
        print(noscript(argv[2], argv[3:]))
        return
    if len(argv) == 4 and argv[1] == "catalogue":
        tag = os.path.basename(argv[3]).rsplit(".", 1)[0]
        catalogue(argv[2], argv[3], tag)
        return
    with open(PAGE, encoding="utf-8") as f:
        html = f.read()
    if argv[1:] == ["privacy-pot"]:
        print(pot(html))
        return
    if len(argv) < 3 or argv[1] != "privacy":
        sys.exit(__doc__)
    out_dir = argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for tag in argv[3:]:
        if "-x-" in tag:
            continue  # a language for testing the layout only (en-x-pseudo) has no page
        po = os.path.join(ROOT, "po", "privacy", tag.replace("-", "_") + ".po")
        if not os.path.exists(po):
            sys.exit("web-languages: the game ships %s and its privacy page has no %s: "
                     "translate po/privacy/privacy.pot into it" % (tag, os.path.relpath(po, ROOT)))
        with open(os.path.join(out_dir, "privacy.%s.html" % tag), "w", encoding="utf-8") as f:
            f.write(page(html, tag, po))


if __name__ == "__main__":
    main(sys.argv)
