#!/usr/bin/python3
"""The fonts' copyright files get the names font_faces.py gives them in the site: faces whose
packages have the same file share one name and one copy; where two files given one name differ,
each is named for its package, so that neither is lost.

usage: FontNoticesTest.py <folder of make_font_notices.py>
"""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, sys.argv.pop(1))
import make_font_notices  # noqa: E402


class FontNoticesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def file(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_names(self):
        ukai = self.file("ukai", "ARPHIC PUBLIC LICENSE\n")
        uming = self.file("uming", "ARPHIC PUBLIC LICENSE\n")
        changed = self.file("changed", "ARPHIC PUBLIC LICENSE, changed\n")
        liberation = self.file("liberation", "License: SIL-OFL-1.1\n")
        cases = [
            ("one file under its name", [("a.txt", ukai, "k")], ["a.txt"], {"a.txt": ukai}),
            ("two files alike under one name, kept once",
             [("a.txt", ukai, "k"), ("a.txt", uming, "m"), ("b.txt", liberation, "l")],
             ["a.txt", "a.txt", "b.txt"], {"a.txt": ukai, "b.txt": liberation}),
            ("the same file twice", [("a.txt", ukai, "k"), ("a.txt", ukai, "k")],
             ["a.txt", "a.txt"], {"a.txt": ukai}),
            ("one file under two names", [("a.txt", ukai, "k"), ("b.txt", ukai, "k")],
             ["a.txt", "b.txt"], {"a.txt": ukai, "b.txt": ukai}),
            ("two files that differ under one name: each named for its package",
             [("a.txt", ukai, "fonts-k"), ("a.txt", changed, "fonts-m"),
              ("b.txt", liberation, "l")],
             ["fonts-k-copyright.txt", "fonts-m-copyright.txt", "b.txt"],
             {"fonts-k-copyright.txt": ukai, "fonts-m-copyright.txt": changed,
              "b.txt": liberation}),
        ]
        for what, named, names, files in cases:
            with self.subTest(what):
                self.assertEqual(make_font_notices.copyright_files(named), (names, files))

    def test_texts_of_an_earlier_build_removed(self):
        fonts = os.path.join(self.folder.name, "fonts")
        os.mkdir(fonts)
        for name in ("kai-copyright.txt", "arphic-copyright.txt", "GPL-2.txt", "kai.woff2"):
            with open(os.path.join(fonts, name), "w", encoding="utf-8") as f:
                f.write(name)
        make_font_notices.remove_others(fonts, {"arphic-copyright.txt", "GPL-2.txt"})
        self.assertEqual(sorted(os.listdir(fonts)),
                         ["GPL-2.txt", "arphic-copyright.txt", "kai.woff2"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
