#!/usr/bin/python3
"""The site's font subsets hold exactly the glyphs the window shows in each face: the captions and
texts the form description draws in it, and the digits; WOFF2, and far smaller than the fonts.

usage: FontSubsetsTest.py <site folder> <Form1.dfm>
"""
import os
import re
import sys
import unittest

from fontTools.ttLib import TTFont

SITE, FORM = sys.argv[1:3]
DIGITS = set("0123456789")


def texts_in(face):
    with open(FORM, encoding="utf-8") as f:
        form = f.read()
    chars = set()
    for block in re.split(r"^\s*object ", form, flags=re.M)[1:]:
        if f"Font.Name = '{face}'" in block.split("\n  object ")[0]:
            for text in re.findall(r"^\s*(?:Caption|Text) = '([^']*)'", block, flags=re.M):
                chars |= set(text)
    return chars


class FontSubsetsTest(unittest.TestCase):
    def check(self, file, expected):
        path = os.path.join(SITE, "fonts", file)
        with open(path, "rb") as f:
            self.assertEqual(f.read(4), b"wOF2", file)
        font = TTFont(path)
        self.assertEqual({chr(c) for c in font.getBestCmap()}, expected, file)
        self.assertLess(os.path.getsize(path), 16 * 1024, file)

    def test_kai_holds_the_panels_captions(self):
        self.assertEqual(texts_in("標楷體") - DIGITS, set("正數暫停倒數"))
        self.check("kai.woff2", set("正數暫停倒數") | DIGITS)

    def test_ming_holds_the_boxes_and_their_captions(self):
        self.check("ming.woff2", set("起始數：間隔數：") | DIGITS)

    def test_sans_holds_the_digits(self):
        self.check("sans.woff2", DIGITS)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
