#!/usr/bin/env python3
"""Checks the game's catalogues against its template: every text of po/quadflip.pot has a
translation in each po/LL.po named in po/LINGUAS (none empty, none fuzzy, as many plural
forms as the language's Plural-Forms says), each translation names the same {values} as
its English text, and no catalogue keeps a text the game no longer has.
    po/check.py PO_DIR"""
import os
import re
import sys

ENTRY = re.compile(r'^(#,.*|msgctxt|msgid|msgid_plural|msgstr(?:\[\d+\])?) ?(".*")?$')


def unquote(s):
    out, i = [], 1
    while i < len(s) - 1:
        c = s[i]
        if c == "\\":
            n = s[i + 1]
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read(path):
    """The entries of a .po/.pot: (msgid, msgid_plural, [msgstr...], fuzzy), header first."""
    entries, cur, key = [], None, None
    fuzzy = False
    for raw in open(path, encoding="utf-8"):
        line = raw.rstrip("\n")
        if line.startswith("#~"):
            continue  # obsolete, kept by msgmerge for later: not in use
        if line.startswith("#,"):
            fuzzy = fuzzy or "fuzzy" in line
            continue
        if line.startswith("#") or not line.strip():
            if not line.strip():
                key = None
            continue
        m = re.match(r'^(msgid|msgid_plural|msgstr(?:\[(\d+)\])?) (".*")$', line)
        if m:
            key = m.group(1)
            if key == "msgid":
                cur = {"msgid": "", "plural": None, "msgstr": {}, "fuzzy": fuzzy}
                fuzzy = False
                entries.append(cur)
            value = unquote(m.group(3))
            if key == "msgid":
                cur["msgid"] = value
            elif key == "msgid_plural":
                cur["plural"] = value
            else:
                idx = int(m.group(2) or 0)
                key = ("msgstr", idx)
                cur["msgstr"][idx] = value
        elif line.startswith('"') and cur is not None and key:
            value = unquote(line)
            if key == "msgid":
                cur["msgid"] += value
            elif key == "msgid_plural":
                cur["plural"] += value
            else:
                cur["msgstr"][key[1]] += value
        else:
            raise SystemExit(f"{path}: cannot read the line '{line}'")
    return entries


def names(text):
    return sorted(set(re.findall(r"\{[a-z]+\}", text)))


def main():
    podir = sys.argv[1]
    template = {e["msgid"]: e for e in read(os.path.join(podir, "quadflip.pot")) if e["msgid"]}
    langs = [l.strip() for l in open(os.path.join(podir, "LINGUAS"), encoding="utf-8")
             if l.strip() and not l.startswith("#")]
    faults = []
    for lang in langs:
        path = os.path.join(podir, lang + ".po")
        if not os.path.exists(path):
            faults.append(f"{lang}.po: missing (named in LINGUAS)")
            continue
        entries = read(path)
        header = entries[0]["msgstr"].get(0, "") if entries and not entries[0]["msgid"] else ""
        m = re.search(r"nplurals=(\d+)", header)
        if not m:
            faults.append(f"{lang}.po: no Plural-Forms in its header")
            continue
        nplurals = int(m.group(1))
        if "reviewed by a native speaker" not in open(path, encoding="utf-8").read(2000):
            faults.append(f"{lang}.po: its header does not say whether a native speaker reviewed it")
        have = {e["msgid"]: e for e in entries if e["msgid"]}
        for msgid, t in template.items():
            e = have.get(msgid)
            short = msgid.split("\n")[0][:60]
            if not e:
                faults.append(f"{lang}.po: no entry for '{short}'")
                continue
            if e["fuzzy"]:
                faults.append(f"{lang}.po: fuzzy entry for '{short}'")
            forms = [e["msgstr"].get(i, "") for i in range(nplurals if t["plural"] is not None else 1)]
            if t["plural"] is not None and len(e["msgstr"]) != nplurals:
                faults.append(f"{lang}.po: '{short}' has {len(e['msgstr'])} plural forms, not {nplurals}")
            for f in forms:
                if not f:
                    faults.append(f"{lang}.po: '{short}' is not translated")
                elif names(f) != names(msgid):
                    faults.append(f"{lang}.po: '{short}' names {names(f)} where the game gives {names(msgid)}")
        for msgid in have:
            if msgid not in template:
                faults.append(f"{lang}.po: keeps '{msgid.splitlines()[0][:60]}', which the game no longer has "
                              "(msgmerge po/LL.po po/quadflip.pot)")
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        return 1
    print(f"{len(langs)} catalogues, each with all {len(template)} texts of the template")
    return 0


sys.exit(main())
