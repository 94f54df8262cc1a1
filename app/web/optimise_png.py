#!/usr/bin/python3
"""Writes a PNG in fewer bytes with the same pixels: Debian's zopflipng recompresses it losslessly
(the smallest colour type that holds its pixels, Zopfli's deflate) and drops the chunks no
browser reads. The input as it is when that saves nothing.

    optimise_png.py <zopflipng> <input.png> <output.png>
"""
import os
import shutil
import subprocess
import sys


def main():
    zopflipng, source, target = sys.argv[1:4]
    part = target + ".part"
    # zopflipng keeps a smaller file already at its output: this one is always new.
    if os.path.exists(part):
        os.remove(part)
    run = subprocess.run([zopflipng, "-y", source, part], capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        raise SystemExit(f"{zopflipng} failed on {source}")
    if not os.path.exists(part) or os.path.getsize(part) >= os.path.getsize(source):
        shutil.copyfile(source, part)
    os.replace(part, target)


if __name__ == "__main__":
    main()
