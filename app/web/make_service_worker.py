#!/usr/bin/env python3
"""Writes the site's service worker from its template: every file of the site, the about page
and the licences' texts too, so that all of it but the source archive works offline (the
worker itself, the host's settings, the precompressed copies and the source archive, fetched
only on demand and only online, left out), each with the SHA-256 of its content, and a
version made from them all. The worker installs a build only when every file it fetches has its
hash. The template's comment lines are left out: every first visit fetches the worker. The file
is written only when it changes, so that an unchanged site keeps its worker.

    make_service_worker.py <template> <site folder> <worker>
"""
import hashlib
import json
import os
import sys

# Read by the host, never by the page.
HOST_FILES = {"_headers", ".htaccess"}
# The copies a host sends in their files' place, and the source archive: large, fetched when
# asked for, and only online (the about page says so).
LEFT_OUT_ENDINGS = (".br", ".gz", "-source.tar.xz")


def site_files(site, worker):
    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, site).replace(os.sep, "/")
            if (os.path.abspath(path) == os.path.abspath(worker) or rel in HOST_FILES
                    or rel.endswith(LEFT_OUT_ENDINGS)):
                continue
            files.append(rel)
    return sorted(files)


def main():
    template, site, worker = sys.argv[1:4]
    hashes = {}
    for name in site_files(site, worker):
        with open(os.path.join(site, name), "rb") as f:
            hashes[name] = hashlib.sha256(f.read()).hexdigest()
    # The page is cached as "./", the address it is opened by, as well as by its own name.
    if "index.html" in hashes:
        hashes = {"./": hashes["index.html"], **hashes}
    version = hashlib.sha256(json.dumps(hashes, sort_keys=True).encode()).hexdigest()[:16]
    with open(template, encoding="utf-8") as f:
        text = "".join(line for line in f if not line.lstrip().startswith("//"))
    text = text.replace("@VERSION@", version)
    text = text.replace("@FILES@", json.dumps(hashes, indent=2))
    old = None
    if os.path.exists(worker):
        with open(worker, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(worker + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(worker + ".part", worker)


if __name__ == "__main__":
    main()
