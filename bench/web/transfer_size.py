#!/usr/bin/env python3
"""The web site's transfer size: what a first visit brings over the network, file by file and by
part, as it is, with gzip and with brotli, beside the plain page (bench/web/bare.html: the same
window as plain HTML, with the site's stylesheet and faces), against the goal.

A first visit transfers every file the service worker caches for offline use (its list), however
little the page itself asks for. A file is counted as a host sends it: its precompressed copy
(name.gz, name.br) where the site has one, else, for text and WebAssembly, compressed by Debian's
gzip -9 or brotli -q 11, else as it is (fonts and pictures are compressed already). What is
fetched only on demand (the source archive) is shown apart.

    python3 bench/web/transfer_size.py [build/web/site]
"""
import json
import os
import re
import shutil
import subprocess
import sys

GOAL = 100 * 1024  # the whole site with brotli: a first visit
COMPRESSIBLE = (".html", ".js", ".css", ".wasm", ".dll", ".json", ".webmanifest", ".svg", ".txt")
BARE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare.html")

# The parts of the site, by the first pattern a file's path matches.
PARTS = [
    ("program", ("lintuvo.wasm", "lintuvo.js")),
    ("voice module", ("drive_c/",)),
    ("fonts", ("fonts/",)),
    ("icons", ("icons/",)),
    ("page and scripts", ("",)),
]


def matches(name, pattern):
    """A folder ("fonts/") holds the file, a name is the file, the empty pattern takes any."""
    if pattern.endswith("/"):
        return name.startswith(pattern)
    return pattern in ("", name)


def part_of(name):
    return next(part for part, patterns in PARTS if any(matches(name, p) for p in patterns))


def compressed_size(path, suffix, command):
    if os.path.exists(path + suffix):
        return os.path.getsize(path + suffix)
    if not path.endswith(COMPRESSIBLE):
        return os.path.getsize(path)
    out = subprocess.run(command + [path], check=True, capture_output=True).stdout
    return min(len(out), os.path.getsize(path))


def sizes(path):
    return (os.path.getsize(path),
            compressed_size(path, ".gz", [shutil.which("gzip"), "-9", "-n", "-c"]),
            compressed_size(path, ".br", [shutil.which("brotli"), "-q", "11", "-c"]))


def cached_files(site):
    """The worker's list and the worker itself; every file but the copies when there is none."""
    worker = os.path.join(site, "service-worker.js")
    if os.path.exists(worker):
        with open(worker, encoding="utf-8") as f:
            found = re.search(r"const kFiles = (\{.*?\}|\[.*?\]);", f.read(), re.S)
        if found:
            files = json.loads(found.group(1))
            return sorted(f for f in files if f != "./") + ["service-worker.js"]
    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if not rel.endswith((".gz", ".br")):
                files.append(rel)
    return sorted(files)


def kib(n):
    return f"{n / 1024:9.1f}"


def table(title, rows):
    print(title)
    print(f"{'part':18} {'file':36} {'raw':>9} {'gzip':>9} {'brotli':>9}")
    totals = [0, 0, 0]
    order = [p for p, _ in PARTS]
    for part in order:
        in_part = sorted(r for r in rows if r[0] == part)
        if not in_part:
            continue
        for _, rel, *s in in_part:
            print(f"{part:18} {rel:36} {kib(s[0])} {kib(s[1])} {kib(s[2])}")
        sums = [sum(r[i] for r in in_part) for i in (2, 3, 4)]
        if len(in_part) > 1:
            print(f"{part:18} {'(all of the part)':36} {kib(sums[0])} {kib(sums[1])} {kib(sums[2])}")
        totals = [t + s for t, s in zip(totals, sums)]
    return totals


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build/web/site"
    if not os.path.exists(os.path.join(site, "index.html")):
        sys.exit(f"{site}: no site here; build it first (cmake --build --preset web)")
    files = cached_files(site)
    rows = [(part_of(f), f, *sizes(os.path.join(site, f))) for f in files
            if os.path.exists(os.path.join(site, f))]
    totals = table(f"Site {site}, a first visit: sizes in KiB", rows)
    print(f"{'whole site':18} {'':36} {kib(totals[0])} {kib(totals[1])} {kib(totals[2])}")

    bare = [("page and scripts", "bench/web/bare.html", *sizes(BARE)),
            ("page and scripts", "lintuvo.css", *sizes(os.path.join(site, "lintuvo.css")))]
    bare += [("fonts", f"fonts/{n}", *sizes(os.path.join(site, "fonts", n)))
             for n in sorted(os.listdir(os.path.join(site, "fonts"))) if n.endswith(".woff2")]
    print()
    plain = table("The plain page with the site's stylesheet and faces", bare)
    print(f"{'plain page':18} {'':36} {kib(plain[0])} {kib(plain[1])} {kib(plain[2])}")
    print(f"{'site / plain':18} {'':36} " + " ".join(f"{t / p:9.2f}" for t, p in zip(totals, plain)))

    on_demand = [f for f in os.listdir(site) if f.endswith("-source.tar.xz")]
    if on_demand:
        print()
        table("Fetched only on demand (not in the whole site)",
              [("page and scripts", f, *sizes(os.path.join(site, f))) for f in sorted(on_demand)])
    print()
    verdict = "met" if totals[2] <= GOAL else "MISSED"
    print(f"goal: the whole site at most {GOAL // 1024} KiB with brotli: {verdict}")


if __name__ == "__main__":
    main()
