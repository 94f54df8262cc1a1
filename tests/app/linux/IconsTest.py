#!/usr/bin/python3
"""Decodes the built .ico and hicolor PNGs on its own and checks their format and design, and
the scalable icon they are drawn from.

Usage: IconsTest.py ICO PNG_DIR SVG   (PNG_DIR holds <n>x<n>/apps/lintuvo.png)
"""

import os
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

VGA = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, RED, LIME, YELLOW, AQUA, WHITE = VGA[0], VGA[9], VGA[10], VGA[11], VGA[14], VGA[15]
PNG_SIZES = (16, 32, 48, 64, 128, 256)
PIXEL_SIZES, DRAWN_SIZES = PNG_SIZES[:2], PNG_SIZES[2:]
DESIGN_COLOURS = {BLACK, RED, LIME, YELLOW, AQUA, WHITE}

ICO_PATH, PNG_DIR, SVG_PATH = None, None, None


def read_ico(data):
    """Returns [(entry fields, header fields, palette, rows of RGB top row first, mask bytes)]."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind) == (0, 1), "not an icon file"
    images = []
    for i in range(count):
        entry = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size, offset = entry[6], entry[7]
        image = data[offset:offset + size]
        header = struct.unpack_from("<IiiHHIIiiII", image, 0)
        width, height2, bpp = header[1], header[2], header[4]
        colours = header[9] or (1 << bpp)
        table = image[header[0]:header[0] + 4 * colours]
        palette = [(table[j + 2], table[j + 1], table[j]) for j in range(0, len(table), 4)]
        height = height2 // 2
        stride = (width * bpp + 31) // 32 * 4
        bits = image[header[0] + len(table):]
        rows = []
        for y in range(height):
            line = bits[y * stride:(y + 1) * stride]
            indices = [(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(width)]
            rows.append([palette[k] for k in indices])
        rows.reverse()  # stored bottom-up
        mask = bits[height * stride:]
        images.append((entry, header, palette, rows, mask))
    return images


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read_png(data):
    """Returns (IHDR fields, palette or None, rows of RGB). Handles 8-bit RGB and indexed colour."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, ihdr, palette, idat = 8, None, None, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack_from(">I", data, pos + 8 + length)[0]
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = ihdr
    assert interlace == 0 and colour_type in (2, 3)
    channels = 3 if colour_type == 2 else 1
    bpp = max(1, depth * channels // 8)
    stride = (width * depth * channels + 7) // 8
    raw, prev, rows = zlib.decompress(idat), bytearray(stride), []
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[f]) & 255
        prev = line
        if colour_type == 2:
            rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(width)])
        else:
            per_byte = 8 // depth
            idx = [(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                   for x in range(width)]
            rows.append([palette[k] for k in idx])
    return ihdr, palette, rows


class DesignChecks:
    """The design at any size: yellow frame, white field with black digits, three panels below."""

    def check_design(self, rows, what):
        n = len(rows)
        band = n * 2 // 3  # the framed field takes the upper two-thirds
        for y in range(band):
            self.assertEqual(rows[y][0], YELLOW, f"{what}: left frame at row {y}")
            self.assertEqual(rows[y][n - 1], YELLOW, f"{what}: right frame at row {y}")
        for x in range(n):
            self.assertEqual(rows[0][x], YELLOW, f"{what}: top frame at column {x}")
        margin = n // 8
        inner = [rows[y][x] for y in range(margin, band - margin) for x in range(margin, n - margin)]
        self.assertEqual(set(inner), {WHITE, BLACK}, f"{what}: the field is black on white")
        self.assertGreater(inner.count(BLACK), len(inner) // 8, f"{what}: digits drawn")
        self.assertEqual(self.digit_runs(rows, band), 3, f"{what}: three digits side by side")
        panel_top = next(y for y in range(band, n) if rows[y][n // 2] != YELLOW)
        for third, colour in enumerate((RED, AQUA, LIME)):
            x0, x1 = third * n // 3 + n // 16, (third + 1) * n // 3 - n // 16
            field = [rows[y][x] for y in range(panel_top, n) for x in range(x0, x1)]
            self.assertEqual(set(field), {colour, BLACK}, f"{what}: panel {third}")
            self.assertGreater(field.count(colour), field.count(BLACK), f"{what}: panel {third}")
            self.assertGreater(field.count(BLACK), 0, f"{what}: symbol in panel {third}")
        centre_y = (panel_top + n) // 2
        self.assertEqual(rows[centre_y][n // 2], AQUA, f"{what}: gap between the pause bars")
        self.assertEqual(self.bar_count(rows[centre_y], n // 3, 2 * n // 3), 2,
                         f"{what}: pause sign of two bars")
        up, down = self.widths(rows, panel_top, 0, n // 3), self.widths(rows, panel_top,
                                                                          2 * n // 3, n)
        self.assertEqual(up, sorted(up), f"{what}: red triangle points up {up}")
        self.assertEqual(down, sorted(down, reverse=True), f"{what}: green triangle points down")
        self.assertGreater(up[-1], up[0])
        self.assertGreater(down[0], down[-1])

    @staticmethod
    def digit_runs(rows, band):
        columns = [any(rows[y][x] == BLACK for y in range(band)) for x in range(len(rows))]
        return sum(1 for x in range(len(columns)) if columns[x] and (x == 0 or not columns[x - 1]))

    @staticmethod
    def bar_count(row, x0, x1):
        return sum(1 for x in range(x0, x1) if row[x] == BLACK and row[x - 1] != BLACK)

    @staticmethod
    def widths(rows, top, x0, x1):
        counts = [sum(1 for x in range(x0, x1) if rows[y][x] == BLACK)
                  for y in range(top, len(rows))]
        return [c for c in counts if c]


class IcoTest(unittest.TestCase, DesignChecks):
    def setUp(self):
        with open(ICO_PATH, "rb") as f:
            self.images = read_ico(f.read())

    def test_two_16_colour_images_32_and_16(self):
        self.assertEqual([e[0][0] for e in self.images], [32, 16])
        for entry, header, palette, rows, mask in self.images:
            n = entry[0]
            with self.subTest(size=n):
                self.assertEqual(entry[:6], (n, n, 16, 0, 1, 4))  # w, h, colours, 0, planes, bpp
                self.assertEqual(header[0], 40, "BITMAPINFOHEADER")
                self.assertEqual(header[1:6], (n, 2 * n, 1, 4, 0), "size, planes, 4 bpp, BI_RGB")
                self.assertEqual(palette, VGA)
                self.assertEqual(len(rows), n)

    def test_no_transparent_pixels(self):
        for entry, _, _, _, mask in self.images:
            n = entry[0]
            with self.subTest(size=n):
                self.assertEqual(len(mask), (n + 31) // 32 * 4 * n)
                self.assertEqual(mask, bytes(len(mask)))

    def test_design(self):
        for entry, _, _, rows, _ in self.images:
            with self.subTest(size=entry[0]):
                self.check_design(rows, f"ico {entry[0]}")


class PngTest(unittest.TestCase, DesignChecks):
    def setUp(self):
        with open(ICO_PATH, "rb") as f:
            self.ico = {e[0]: rows for e, _, _, rows, _ in read_ico(f.read())}

    def load(self, n):
        with open(os.path.join(PNG_DIR, f"{n}x{n}", "apps", "lintuvo.png"), "rb") as f:
            return read_png(f.read())

    def test_small_sizes_indexed_in_the_palette(self):
        for n in PIXEL_SIZES:
            with self.subTest(size=n):
                ihdr, palette, rows = self.load(n)
                self.assertEqual(ihdr[:2], (n, n))
                self.assertEqual(ihdr[3], 3, "indexed colour")
                self.assertEqual(ihdr[2], 4, "4 bits a pixel")
                self.assertEqual(palette, VGA)
                self.check_design(rows, f"png {n}")

    def test_small_sizes_are_the_icon_pictures(self):
        for n in PIXEL_SIZES:
            with self.subTest(size=n):
                self.assertEqual(self.load(n)[2], self.ico[n])

    def test_big_sizes_in_the_design_colours(self):
        for n in DRAWN_SIZES:
            with self.subTest(size=n):
                ihdr, _, rows = self.load(n)
                self.assertEqual(ihdr[:2], (n, n))
                colours = {pixel for row in rows for pixel in row}
                self.assertLessEqual(colours, DESIGN_COLOURS, "nothing blended")
                self.check_design(rows, f"png {n}")

    def test_big_sizes_are_drawn_not_blown_up(self):
        # The 32 x 32 picture's up triangle has five rows; enlarged it keeps five widths, while
        # drawn at the bigger size its sides are as fine as the pixels.
        source = self.ico[32]
        triangle = self.widths(source, 22, 0, 11)
        self.assertEqual(len(set(triangle)), 5)
        for n in DRAWN_SIZES:
            with self.subTest(size=n):
                rows = self.load(n)[2]
                panel_top = next(y for y in range(n * 2 // 3, n) if rows[y][n // 2] != YELLOW)
                up = self.widths(rows, panel_top, 0, n // 3)
                self.assertGreater(len(set(up)), len(set(triangle)), up)


class ScalableIconTest(unittest.TestCase):
    def test_square_drawing_in_the_design_colours(self):
        root = ElementTree.parse(SVG_PATH).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("viewBox").split(), ["0", "0", "32", "32"])
        self.assertEqual(root.get("width"), root.get("height"))
        with open(SVG_PATH, encoding="utf-8") as f:
            colours = {tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))
                       for c in re.findall(r'"#([0-9a-fA-F]{6})"', f.read())}
        self.assertEqual(colours, DESIGN_COLOURS)


if __name__ == "__main__":
    ICO_PATH, PNG_DIR, SVG_PATH = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
