#!/usr/bin/env python3
"""The page's catalogues and privacy pages, as scripts/web-languages.py makes them: each
language's forms of a count, texts kept and left out, rules the page could not follow and
translations that change the names the game keeps, refused with a reason."""
import gettext
import importlib.util
import json
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
spec = importlib.util.spec_from_file_location("web_languages", os.path.join(ROOT, "scripts", "web-languages.py"))
web = importlib.util.module_from_spec(spec)
spec.loader.exec_module(web)


class Catalogue(unittest.TestCase):
    def test_keeps_texts_and_each_counts_form(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "ar.json")
            web.catalogue(os.path.join(HERE, "ar.po"), out, "ar")
            with open(out, encoding="utf-8") as f:
                data = json.load(f)
        self.assertEqual(data["r"], 1)
        self.assertEqual(data["t"]["Play"], "العب")
        self.assertNotIn("Untranslated", data["t"])  # the game's English stands
        self.assertNotIn("", data["t"])  # nor is the header a text
        forms = data["t"]["{n} move"]
        self.assertEqual(len(forms), 6)
        # The page's reading of a count: below 200 the table, above it 100 + n % 100.
        page = lambda n: forms[data["p"][n if n < 200 else 100 + n % 100]]
        for n, form in [(0, 0), (1, 1), (2, 2), (7, 3), (11, 4), (100, 5), (203, 3), (1011, 4), (99999, 4)]:
            self.assertEqual(page(n), forms[form], n)

    def test_each_languages_rule_as_data(self):
        rules = {
            "n != 1": {0: 1, 1: 0, 2: 1, 101: 1},
            "n>1": {0: 0, 1: 0, 2: 1},
            "0": {0: 0, 1: 0, 5: 0},
            "n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2":
                {1: 0, 11: 2, 21: 0, 3: 1, 14: 2, 112: 2, 122: 1, 5: 2},
            "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)":
                {1: 0, 22: 1, 12: 2, 21: 2, 101: 2},
        }
        for rule, expected in rules.items():
            table = web.plural_table(gettext.c2py(rule), 3, rule)
            for n, form in expected.items():
                self.assertEqual(table[n if n < 200 else 100 + n % 100], form, (rule, n))

    def test_refuses_a_rule_the_page_would_read_otherwise(self):
        for rule, forms, why in [("n%1000==1 ? 0 : 1", 2, "gives 0 for 1001"),
                                 ("n", 2, "gives form 2 of 2 for 2")]:
            with self.assertRaises(SystemExit) as refused:
                web.plural_table(gettext.c2py(rule), forms, "xx.po")
            self.assertIn("xx.po", str(refused.exception))
            self.assertIn(why, str(refused.exception))


class PrivacyPage(unittest.TestCase):
    html = ('<html lang="en">\n<head><title>quadflip: privacy</title>\n'
            '<script src="language.js"></script>\n<script>\nchoose();\n</script>\n</head>\n'
            '<body><ul id="kept"><li><b>mode</b>: dark or\n light;</li></ul></body></html>')

    def po(self, tmp, entries):
        path = os.path.join(tmp, "ar.po")
        with open(path, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for msgid, msgstr in entries:
                f.write('msgid "%s"\nmsgstr "%s"\n\n' % (msgid, msgstr))
        return path

    def test_the_page_in_its_language_chooses_no_more(self):
        with tempfile.TemporaryDirectory() as tmp:
            po = self.po(tmp, [("quadflip: privacy", "quadflip: الخصوصية"),
                               ("<b>mode</b>: dark or light;", "<b>mode</b>: داكن أو فاتح؛")])
            page = web.page(self.html, "ar", po)
        self.assertIn('<html lang="ar" dir="rtl">', page)
        self.assertIn("<title>quadflip: الخصوصية</title>", page)
        self.assertIn("<li><b>mode</b>: داكن أو فاتح؛</li>", page)
        self.assertNotIn("<script", page)

    def test_refuses_a_missing_text_or_a_changed_name(self):
        for entries, why in [
            ([("quadflip: privacy", "x")], 'no translation of "<b>mode</b>: dark or light;"'),
            ([("quadflip: privacy", "x"), ("<b>mode</b>: dark or light;", "<b>الوضع</b>: داكن")],
             "keep <b>mode</b> as"),
        ]:
            with tempfile.TemporaryDirectory() as tmp:
                with self.assertRaises(SystemExit) as refused:
                    web.page(self.html, "ar", self.po(tmp, entries))
            self.assertIn(why, str(refused.exception))

    def test_every_language_has_the_whole_page(self):
        with open(web.PAGE, encoding="utf-8") as f:
            html = f.read()
        pos = [p for p in os.listdir(os.path.join(ROOT, "po", "privacy")) if p.endswith(".po")]
        self.assertTrue(pos)
        for po in pos:
            tag = po[:-3].replace("_", "-")
            page = web.page(html, tag, os.path.join(ROOT, "po", "privacy", po))
            self.assertIn('<ul id="kept">', page, po)


if __name__ == "__main__":
    unittest.main()
