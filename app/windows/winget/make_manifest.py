#!/usr/bin/python3
"""Writes the winget manifest of the Windows setup: each *.yaml.in of this folder into OUT_DIR,
with the version, the address the setup is published at and its SHA-256 filled in.

Usage: make_manifest.py VERSION SETUP URL OUT_DIR
"""

import hashlib
import os
import sys


def main(version, setup, url, out_dir):
    with open(setup, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest().upper()
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(os.listdir(here)):
        if not name.endswith(".yaml.in"):
            continue
        with open(os.path.join(here, name), encoding="utf-8") as f:
            text = f.read()
        for key, value in [("@VERSION@", version), ("@SETUP_URL@", url),
                           ("@SETUP_SHA256@", digest)]:
            text = text.replace(key, value)
        with open(os.path.join(out_dir, name[:-len(".in")]), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:])
