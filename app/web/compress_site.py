#!/usr/bin/env python3
"""Writes the precompressed copies of the site's larger files that a host can send as they are:
name.br (brotli) and name.gz (gzip) beside each, made by Debian's own tools with their
strongest settings and no names or times in them, so that the same site gives the same bytes.
A copy is made again unless it still decompresses to its file, kept only when it is smaller than
the file, and removed when its file is gone.

    compress_site.py <brotli> <gzip> <site folder>
"""
import os
import subprocess
import sys

# What compresses: text and WebAssembly. Fonts, pictures and archives are compressed already.
COMPRESSIBLE = (".html", ".js", ".css", ".wasm", ".dll", ".json", ".webmanifest", ".svg", ".txt")
# Below this a copy saves less than the header that names it costs.
SMALLEST = 1024


def compressed(tool, path):
    command = [tool, "-q", "11", "-c", path] if tool.endswith("brotli") else \
        [tool, "-9", "-n", "-c", path]
    return subprocess.run(command, check=True, capture_output=True).stdout


def decompresses_to(tool, copy, path):
    result = subprocess.run([tool, "-d", "-c", copy], capture_output=True)
    with open(path, "rb") as f:
        return result.returncode == 0 and result.stdout == f.read()


def main():
    brotli, gzip_tool, site = sys.argv[1:4]
    for folder, _, names in os.walk(site):
        for name in sorted(names):
            path = os.path.join(folder, name)
            for suffix, tool in ((".br", brotli), (".gz", gzip_tool)):
                if name.endswith(suffix):
                    original = path[:-len(suffix)]
                    if not os.path.isfile(original) or not original.endswith(COMPRESSIBLE):
                        os.remove(path)
                    continue
                if not name.endswith(COMPRESSIBLE):
                    continue
                copy = path + suffix
                if os.path.getsize(path) < SMALLEST:
                    if os.path.exists(copy):
                        os.remove(copy)
                    continue
                if os.path.exists(copy) and decompresses_to(tool, copy, path):
                    continue
                data = compressed(tool, path)
                if len(data) >= os.path.getsize(path):
                    if os.path.exists(copy):
                        os.remove(copy)
                    continue
                with open(copy + ".part", "wb") as f:
                    f.write(data)
                os.replace(copy + ".part", copy)


if __name__ == "__main__":
    main()
