#!/usr/bin/env python3
"""Makes the pseudo-language en@pseudo from the template: every text accented and about
40 % longer, in brackets, so that a text cut short, left in English or glued from pieces
shows at a glance, and a screen that cannot hold longer words fails the layout test.
Names in braces ({level}), tabs and line breaks stay as they are.
    po/pseudo.py TEMPLATE.pot OUT.po"""
import re
import sys

ACCENTS = str.maketrans(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "àƀçđéƒĝĥîĵķĺɱñöþǫŕšţûṽŵẋýžÀƁÇĐÉƑĜĤÎĴĶĹṀÑÖÞǪŔŠŢÛṼŴẊÝŽ")


def pseudo(text):
    # Lines an English text breaks by hand (a paragraph) are one here: a longer language
    # breaks them where its words fall, as the game wraps a text too wide for its box.
    # Notices (their tabs mark where they may break) keep their lines.
    if "\t" not in text and not text.endswith("\n") and text.count("\n") >= 4:
        text = " ".join(text.split("\n"))
    out = []
    for line in text.split("\n"):
        pieces = re.split(r"(\{[a-z]+\}|\t| )", line)
        done = ""
        for p in pieces:
            if p.startswith("{") or p in ("\t", " ", ""):
                done += p
            else:
                # About 40 % more: padding after each word, so that a line still breaks
                # between words.
                done += p.translate(ACCENTS) + "~" * round(len(p) * 0.4)
        out.append("[" + done + "]" if line else line)
    return "\n".join(out)


def unquote(s):
    return s.replace('\\"', '"').replace("\\t", "\t").replace("\\n", "\n").replace("\\\\", "\\")


def quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\n", "\\n") + '"'


def main():
    src, dst = sys.argv[1], sys.argv[2]
    entries, cur, key = [], None, None
    for line in open(src, encoding="utf-8"):
        line = line.rstrip("\n")
        m = re.match(r'(msgid|msgid_plural|msgstr(?:\[\d+\])?) "(.*)"$', line)
        if m:
            key = m.group(1)
            if key == "msgid":
                cur = {"msgid": "", "msgid_plural": None}
                entries.append(cur)
            if key in ("msgid", "msgid_plural"):
                cur[key] = unquote(m.group(2))
        elif line.startswith('"') and key in ("msgid", "msgid_plural"):
            cur[key] += unquote(line[1:-1])
    out = ['msgid ""', 'msgstr ""',
           '"Project-Id-Version: quadflip\\n"',
           '"Language: en@pseudo\\n"',
           '"PO-Revision-Date: 2026-01-01 00:00+0000\\n"', '"Last-Translator: po/pseudo.py\\n"',
           '"Language-Team: none\\n"',
           '"MIME-Version: 1.0\\n"',
           '"Content-Type: text/plain; charset=UTF-8\\n"',
           '"Content-Transfer-Encoding: 8bit\\n"',
           '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"', ""]
    for e in entries:
        if not e["msgid"]:
            continue
        out.append("msgid " + quote(e["msgid"]))
        if e["msgid_plural"] is not None:
            out.append("msgid_plural " + quote(e["msgid_plural"]))
            out.append("msgstr[0] " + quote(pseudo(e["msgid"])))
            out.append("msgstr[1] " + quote(pseudo(e["msgid_plural"])))
        else:
            out.append("msgstr " + quote(pseudo(e["msgid"])))
        out.append("")
    open(dst, "w", encoding="utf-8").write("\n".join(out))


main()
