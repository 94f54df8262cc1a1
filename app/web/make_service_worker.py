#!/usr/bin/env python3
"""Writes the site's service worker from its template: the list of every file in the site folder
(the worker itself left out) and a version made from their names and contents. The file is
written only when it changes, so that an unchanged site keeps its worker."""
import hashlib
import json
import os
import sys


def site_files(site, worker):
    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.abspath(path) != os.path.abspath(worker):
                files.append(os.path.relpath(path, site).replace(os.sep, "/"))
    return sorted(files)


def main():
    template, site, worker = sys.argv[1:4]
    files = site_files(site, worker)
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(template, encoding="utf-8") as f:
        text = f.read()
    # The page is cached as "./", the address it is opened by, as well as by its own name.
    text = text.replace("@VERSION@", digest.hexdigest()[:16])
    text = text.replace("@FILES@", json.dumps(["./"] + files, indent=2))
    old = None
    if os.path.exists(worker):
        with open(worker, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(worker, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
