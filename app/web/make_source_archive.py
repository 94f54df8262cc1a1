#!/usr/bin/env python3
"""Writes the source of the site's exact version as a tar.xz: every file git tracks or would
track (not ignored), as the tree holds it now (or, outside a git checkout, every file of the tree
but its build folders), under one top folder, sorted, with one time (SOURCE_DATE_EPOCH, else the
last commit's, else, as in a tree unpacked from such an archive, the newest entry of
debian/changelog's), no owners, and the modes git knows (0644 or 0755), so that the same tree
always gives the same bytes. The archive is written only when it changes.

    make_source_archive.py <source tree> <top folder name> <archive>
"""
import email.utils
import io
import lzma
import os
import re
import subprocess
import sys
import tarfile

CHANGELOG_TRAILER = re.compile(r"^ -- .+ <.+>  (.+)$")


def git(tree, *arguments):
    """git's output for the tree, when the tree is a checkout's top (not a folder unpacked
    somewhere inside another checkout); else None."""
    try:
        top = subprocess.run(["git", "-C", tree, "rev-parse", "--show-toplevel"], check=True,
                             capture_output=True, text=True).stdout.strip()
        if os.path.realpath(top) != os.path.realpath(tree):
            return None
        return subprocess.run(["git", "-C", tree, *arguments], check=True,
                              capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None


def tracked_files(tree):
    out = git(tree, "ls-files", "-z", "--cached", "--others", "--exclude-standard")
    if out is not None:
        names = [n.decode() for n in out.split(b"\0") if n]
        # A file deleted in the tree but not yet in the index is not part of what was built.
        return sorted(set(n for n in names if os.path.isfile(os.path.join(tree, n))))
    names = []
    for folder, dirs, files in os.walk(tree):
        dirs[:] = [d for d in dirs if d not in (".git", "build", "__pycache__")]
        names += [os.path.relpath(os.path.join(folder, f), tree) for f in files]
    return sorted(n.replace(os.sep, "/") for n in names)


def source_time(tree):
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        return int(os.environ["SOURCE_DATE_EPOCH"])
    out = git(tree, "log", "-1", "--format=%ct")
    if out is not None and out.strip().isdigit():
        return int(out)
    return changelog_time(os.path.join(tree, "debian", "changelog"))


def changelog_time(changelog):
    """The date of the newest entry: the first trailer line."""
    try:
        with open(changelog, encoding="utf-8") as f:
            for line in f:
                trailer = CHANGELOG_TRAILER.match(line.rstrip("\n"))
                if trailer:
                    return int(email.utils.parsedate_to_datetime(trailer.group(1)).timestamp())
    except OSError as error:
        sys.exit(f"no time for the source archive: no git, no SOURCE_DATE_EPOCH, and {error}")
    sys.exit(f"no time for the source archive: no git, no SOURCE_DATE_EPOCH, no dated entry in {changelog}")


def archive(tree, top, when):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name in tracked_files(tree):
            path = os.path.join(tree, name)
            info = tarfile.TarInfo(f"{top}/{name}")
            info.mtime = when
            info.mode = 0o755 if os.stat(path).st_mode & 0o111 else 0o644
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            with open(path, "rb") as f:
                content = f.read()
            info.size = len(content)
            tar.addfile(info, io.BytesIO(content))
    return lzma.compress(data.getvalue(), format=lzma.FORMAT_XZ, preset=9)


def main():
    tree, top, out = sys.argv[1:4]
    content = archive(tree, top, source_time(tree))
    if os.path.exists(out):
        with open(out, "rb") as f:
            if f.read() == content:
                return
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    with open(out + ".part", "wb") as f:
        f.write(content)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
