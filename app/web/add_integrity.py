#!/usr/bin/env python3
"""Writes the page with the SHA-256 of each of its own files that it loads: every <script> or
<link> element that has an integrity (or data-integrity) attribute gets the file its src or href
names, as Subresource Integrity ("sha256-" and the digest in base64). The browser refuses a
script or stylesheet that is not that file; page.js checks the WebAssembly against its
preload's data-integrity itself. An element's file is looked for in each folder in turn. The page
may be its own output (a site whose files changed); it is written only when it changes.

    add_integrity.py <page> <output> <folder>...
"""
import base64
import hashlib
import os
import re
import sys

TAG = re.compile(r"<(?:script|link)\b[^>]*>")
ATTRIBUTE = re.compile(r'\s((?:data-)?integrity|src|href)="([^"]*)"')


def integrity(name, folders):
    for folder in folders:
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                return "sha256-" + base64.b64encode(hashlib.sha256(f.read()).digest()).decode()
    sys.exit(f"add_integrity.py: {name} is in none of {', '.join(folders)}")


def with_integrity(tag, folders):
    attributes = dict((m.group(1), m.group(2)) for m in ATTRIBUTE.finditer(tag))
    key = next((k for k in ("integrity", "data-integrity") if k in attributes), None)
    if key is None:
        return tag
    name = attributes.get("src", attributes.get("href"))
    if not name or re.match(r"^[a-z]+:|^/", name):
        sys.exit(f"add_integrity.py: {tag} names no file of the site")
    value = integrity(name, folders)
    return re.sub(rf'(\s{key}=")[^"]*(")', lambda m: m.group(1) + value + m.group(2), tag)


def main():
    page, output, *folders = sys.argv[1:]
    with open(page, encoding="utf-8") as f:
        text = f.read()
    text = TAG.sub(lambda m: with_integrity(m.group(0), folders), text)
    old = None
    if os.path.exists(output):
        with open(output, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(output + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(output + ".part", output)
    else:
        os.utime(output)


if __name__ == "__main__":
    main()
