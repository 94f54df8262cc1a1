#!/usr/bin/python3
"""The site's icons are the ones rsvg-convert drew, pixel for pixel, in no more bytes: each
decodes (by ImageMagick) to the same size and the same RGBA values as its drawing in the build
folder.

usage: SiteIconsTest.py <folder of the drawn icons> <site folder>
"""
import os
import subprocess
import sys
import unittest

DRAWN, SITE = sys.argv[1:3]
ICONS = ["lintuvo-192.png", "lintuvo-512.png", "lintuvo-maskable-192.png",
         "lintuvo-maskable-512.png"]


def decoded(path):
    """(width, height, RGBA bytes) of a PNG."""
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", f"png:{path}"], check=True,
                          capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["/usr/bin/convert", f"png:{path}", "-depth", "8", "rgba:-"],
                            check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


class SiteIconsTest(unittest.TestCase):
    def test_the_drawn_pixels_in_no_more_bytes(self):
        for name in ICONS:
            with self.subTest(name):
                drawn = os.path.join(DRAWN, name)
                shipped = os.path.join(SITE, "icons", name)
                with open(shipped, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
                width, height, pixels = decoded(shipped)
                expected = decoded(drawn)
                self.assertEqual((width, height), expected[:2])
                self.assertEqual(len(pixels), width * height * 4)
                # Compared whole, then the first pixel that differs named.
                if pixels != expected[2]:
                    at = next(i for i, (a, b) in enumerate(zip(pixels, expected[2])) if a != b) // 4
                    self.fail(f"pixel ({at % width}, {at // width}) differs")
                self.assertLessEqual(os.path.getsize(shipped), os.path.getsize(drawn))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
