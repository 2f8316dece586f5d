#!/usr/bin/env python3
"""The manual page in each of the game's languages, made from that language's catalogue
(po/LL.po): the English page's title, its NAME summary in the language, its SYNOPSIS,
the description the AppStream metainfo gives (its paragraphs, which the catalogues carry
for the software centres), and where the options are told in that language. What the
English page tells beyond that (each option, the files, the exit status) it points to.

  packaging/man-pages.py PAGE METAINFO OUT_DIR LL...   OUT_DIR/LL/quadflip.6 for each LL

PAGE is the English page as the build made it (packaging/quadflip.6 with its date and
version), METAINFO the English AppStream metainfo as the build made it.
"""
import importlib.util
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
_spec = importlib.util.spec_from_file_location(
    "web_languages", os.path.join(ROOT, "scripts", "web-languages.py"))
web_languages = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(web_languages)


def N_(text):
    return text


# TRANSLATORS: the manual page's last paragraph; keep "quadflip --help" and "man -L C 6 quadflip" as they are.
OPTIONS = N_("quadflip --help lists the options in this language. The manual page in English "
             "(man -L C 6 quadflip) tells each of them in full, with what the game keeps and "
             "its exit status.")


# Letters written without spaces between words (Chinese, Japanese): roff may break a line
# after any of them (\:), which it cannot find on its own, but not before a closing mark.
CJK = re.compile("([\u3000-\u9fff\uff00-\uffef])(?![\u3001\u3002\u300d\u300f\uff09\uff0c\uff01\uff1f\uff1a\uff1b])")


def roff(text):
    """A paragraph as roff reads it: backslashes and option dashes escaped, a line break
    allowed after each CJK letter, no line that a '.' or a "'" would start as a request."""
    text = CJK.sub(r"\1\\:", text.replace("\\", "\\e").replace("--", "\\-\\-"))
    return "\\&" + text if text[:1] in ".'" else text


def sections(page):
    """The English page's sections by name, each its lines."""
    found, name = {}, None
    for line in page.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip('"')
            found[name] = []
        elif name:
            found[name].append(line)
    return found


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    page_file, metainfo_file, out_dir, langs = argv[1], argv[2], argv[3], argv[4:]
    with open(page_file, encoding="utf-8") as f:
        page = f.read()
    with open(metainfo_file, encoding="utf-8") as f:
        metainfo = f.read()
    title = page.splitlines()[0]
    parts = sections(page)
    name = re.match(r"quadflip \\- (.+)$", (parts.get("NAME") or [""])[0])
    if not title.startswith(".TH ") or not name or "SYNOPSIS" not in parts:
        sys.exit("man-pages: %s has no .TH, NAME line (quadflip \\- ...) or SYNOPSIS" % page_file)
    description = re.search(r"<description>(.*?)</description>", metainfo, re.S)
    paragraphs = [" ".join(p.split()) for p in
                  re.findall(r"<p>(.*?)</p>", description.group(1) if description else "", re.S)]
    if not paragraphs:
        sys.exit("man-pages: %s has no <description> paragraphs" % metainfo_file)
    for lang in langs:
        po = os.path.join(ROOT, "po", lang + ".po")
        words = web_languages.read_mo(po)

        def said(text):
            if text not in words._catalog:
                sys.exit('man-pages: %s has no translation of "%s"' % (po, text[:60]))
            return roff(words.gettext(text))

        # Lines set flush left: a language whose lines break between letters is not
        # spread out to the margin.
        out = [title, ".ad l", ".SH NAME", "quadflip \\- " + said(name.group(1)), ".SH SYNOPSIS"]
        synopsis = parts["SYNOPSIS"]
        out += synopsis[:synopsis.index(".PP")] if ".PP" in synopsis else synopsis  # the form alone
        out.append(".SH DESCRIPTION")
        for i, p in enumerate(paragraphs + [OPTIONS]):
            if i:
                out.append(".PP")
            out.append(said(p))
        os.makedirs(os.path.join(out_dir, lang), exist_ok=True)
        with open(os.path.join(out_dir, lang, "quadflip.6"), "w", encoding="utf-8") as f:
            f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv)
