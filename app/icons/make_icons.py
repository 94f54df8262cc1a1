#!/usr/bin/python3
"""Turns the icon's text pictures into a 16-colour .ico (32 x 32 and 16 x 16) and the small
hicolor PNGs; the bigger ones are drawn from the scalable icon.

Usage: make_icons.py PALETTE PICTURE_32 PICTURE_16 OUT_DIR
Writes OUT_DIR/lintuvo.ico and OUT_DIR/hicolor/<n>x<n>/apps/lintuvo.png for n = 16 and 32.
"""

import os
import struct
import sys
import zlib

PNG_SIZES = (16, 32)


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if not line.startswith(";") and line.strip()]


def read_palette(path):
    """Returns (colours, index of each character); colours are (r, g, b) in colour-table order."""
    colours, index = [], {}
    for line in read_lines(path):
        char, _name, r, g, b = line.split()
        index[char] = len(colours)
        colours.append((int(r, 16), int(g, 16), int(b, 16)))
    if len(colours) != 16:
        sys.exit(f"{path}: {len(colours)} colours, a 4-bit palette needs 16")
    return colours, index


def read_picture(path, index, size):
    """Returns the picture as rows of palette indices, top row first."""
    rows = read_lines(path)
    if len(rows) != size or any(len(row) != size for row in rows):
        sys.exit(f"{path}: the picture must be {size} x {size} characters")
    try:
        return [[index[c] for c in row] for row in rows]
    except KeyError as e:
        sys.exit(f"{path}: character {e} is not in the palette")


def ico_image(picture, colours):
    """One icon image: BITMAPINFOHEADER, colour table, 4-bit XOR bitmap, AND mask (all opaque)."""
    n = len(picture)
    xor_stride = (n * 4 + 31) // 32 * 4
    and_stride = (n + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0,
                         (xor_stride + and_stride) * n, 0, 0, 0, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    xor = b""
    for row in reversed(picture):  # bottom-up, as bitmaps are stored
        packed = bytes(row[x] << 4 | row[x + 1] for x in range(0, n, 2))
        xor += packed.ljust(xor_stride, b"\0")
    return header + table + xor + bytes(and_stride * n)


def ico_file(pictures, colours):
    images = [ico_image(p, colours) for p in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for picture, image in zip(pictures, images):
        n = len(picture)
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_file(picture, colours):
    """An indexed-colour PNG, 4 bits a pixel, with the same 16-colour palette."""
    n = len(picture)
    raw = b""
    for row in picture:
        raw += b"\0" + bytes(row[x] << 4 | row[x + 1] for x in range(0, n, 2))
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 4, 3, 0, 0, 0))
            + png_chunk(b"PLTE", b"".join(bytes(c) for c in colours))
            + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    palette, picture_32, picture_16, out_dir = argv[1:]
    colours, index = read_palette(palette)
    big = read_picture(picture_32, index, 32)
    small = read_picture(picture_16, index, 16)
    write(os.path.join(out_dir, "lintuvo.ico"), ico_file([big, small], colours))
    for size in PNG_SIZES:
        picture = small if size == 16 else big
        write(os.path.join(out_dir, "hicolor", f"{size}x{size}", "apps", "lintuvo.png"),
              png_file(picture, colours))


if __name__ == "__main__":
    main(sys.argv)
