#!/usr/bin/python3
"""Copies a UTF-8 text file as Windows users expect it: a byte order mark and CRLF line ends.

Usage: windows_text.py SOURCE TARGET
"""

import sys


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    lines = text.replace("\r\n", "\n").split("\n")
    with open(argv[2], "wb") as f:
        f.write(b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv)
