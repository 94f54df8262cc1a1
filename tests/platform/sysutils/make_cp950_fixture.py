#!/usr/bin/python3
"""Writes the whole of code page 950 as Python's cp950 codec has it, for the tests to compare
the build's conversion with: the character of each two-byte code (lead 0x81..0xFE, trails
0x40..0xFE), then the code written for each character of the basic plane; 0 for none, each a
little-endian 16-bit number. A character is written only with a code that reads as it: the
codec's one-way best fits (U+00A2 as A246, which reads as U+FFE0) are refused, as Windows
refuses them with WC_NO_BEST_FIT_CHARS and iconv does.

usage: make_cp950_fixture.py <output>
"""
import os
import struct
import sys


def main():
    read = []
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            try:
                character = bytes([lead, trail]).decode("cp950")
            except UnicodeDecodeError:
                character = ""
            read.append(ord(character) if len(character) == 1 else 0)
    written = []
    for c in range(0x10000):
        try:
            code = chr(c).encode("cp950") if 0x80 <= c and not 0xD800 <= c <= 0xDFFF else b""
        except UnicodeEncodeError:
            code = b""
        round_trip = len(code) == 2 and code.decode("cp950") == chr(c)
        written.append(int.from_bytes(code, "big") if round_trip else 0)
    with open(sys.argv[1] + ".tmp", "wb") as f:
        f.write(struct.pack(f"<{len(read)}H", *read))
        f.write(struct.pack(f"<{len(written)}H", *written))
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
