#!/usr/bin/env python3
"""The web site's transfer size: every file of the site folder, as it is and as a server that
compresses with gzip sends it (levels 6, the usual default, and 9), by part, against the goal.

A first visit transfers the whole site, whatever the page itself asks for: the service worker
caches every file for offline use.

    python3 bench/web/transfer_size.py [build/web/site]
"""
import gzip
import os
import sys

GOAL = 400 * 1024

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


def sizes(path):
    with open(path, "rb") as f:
        data = f.read()
    return len(data), len(gzip.compress(data, 6, mtime=0)), len(gzip.compress(data, 9, mtime=0))


def kib(n):
    return f"{n / 1024:9.1f}"


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build/web/site"
    rows = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, site).replace(os.sep, "/")
            rows.append((part_of(rel), rel, *sizes(path)))
    if not rows:
        sys.exit(f"{site}: no site here; build it first (cmake --build --preset web)")
    order = [p for p, _ in PARTS]
    rows.sort(key=lambda r: (order.index(r[0]), r[1]))
    print(f"Site {site}: sizes in KiB")
    print(f"{'part':18} {'file':34} {'raw':>9} {'gzip -6':>9} {'gzip -9':>9}")
    totals = [0, 0, 0]
    for part in order:
        in_part = [r for r in rows if r[0] == part]
        if not in_part:
            continue
        for _, rel, raw, g6, g9 in in_part:
            print(f"{part:18} {rel:34} {kib(raw)} {kib(g6)} {kib(g9)}")
        sums = [sum(r[i] for r in in_part) for i in (2, 3, 4)]
        print(f"{part:18} {'(all of the part)':34} {kib(sums[0])} {kib(sums[1])} {kib(sums[2])}")
        totals = [t + s for t, s in zip(totals, sums)]
    print(f"{'whole site':18} {'':34} {kib(totals[0])} {kib(totals[1])} {kib(totals[2])}")
    verdict = "met" if totals[1] <= GOAL else "MISSED"
    print(f"goal: at most {GOAL // 1024} KiB with gzip -6: {verdict}")


if __name__ == "__main__":
    main()
