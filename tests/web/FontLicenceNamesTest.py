#!/usr/bin/python3
"""The licence of a face is read from its Debian package's copyright file in each layout the
releases write it: the name on one line, folded over two, or only the machine-readable form's
short name; a licence nobody named is not taken for a known one.

usage: FontLicenceNamesTest.py <folder of font_faces.py>
"""
import sys
import unittest

sys.path.insert(0, sys.argv.pop(1))
import font_faces  # noqa: E402

ARPHIC = ("Arphic Public License", "文鼎公眾授權書")
OFL = ("SIL Open Font License", "SIL 開放字型授權條款")

CASES = [
    ("Arphic, the name on one line",
     "Copyright (C) 1999 Arphic Technology Co., Ltd.\n\n  ARPHIC PUBLIC LICENSE\n", ARPHIC),
    ("Arphic, the short name and the name folded",
     "License: ARPHIC-PUBLIC-LICENSE\n .\n   freedom to share and change it.  By contrast, the ARPHIC"
     " PUBLIC\n   LICENSE specifically permits\n", ARPHIC),
    ("OFL, its own title", "License: other\n SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n",
     OFL),
    ("OFL, the short name alone", "Files: *\nLicense: SIL-OFL-1.1\n", OFL),
    ("OFL, the SPDX short name alone", "Files: *\nLicense: OFL-1.1\n", OFL),
    ("GPL 2 with the font exceptions",
     "License: GNU General Public License v.2 with the\n exceptions\n",
     ("GNU General Public License, version 2, with the font exceptions of its copyright file",
      "GNU 通用公共授權條款第 2 版，附版權說明中的字型例外條款")),
    ("a licence nobody named", "Files: *\nLicense: Expat\n Permission is hereby granted\n", None),
    ("a look-alike that names no licence", "the Arphic public font archive\n", None),
]


class FontLicenceNamesTest(unittest.TestCase):
    def test_each_layout(self):
        for what, text, expected in CASES:
            with self.subTest(what):
                self.assertEqual(font_faces.licence_named(text), expected)


if __name__ == "__main__":
    unittest.main()
