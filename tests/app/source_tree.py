"""The project's source tree as the reproducibility tests copy it: the files a release is made
of, copied elsewhere with their times set as a builder's machine would give them."""

import os
import shutil
import subprocess


def source_files(source):
    """The files of the source tree: git's list when it is a checkout, else all but build trees."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode == 0:
        return [f for f in listed.stdout.decode().split("\0")
                if f and os.path.lexists(os.path.join(source, f))]
    files = []
    for folder, dirs, names in os.walk(source):
        dirs[:] = [d for d in dirs if os.path.relpath(os.path.join(folder, d), source)
                   not in (".git", "build", "out")]
        files += [os.path.relpath(os.path.join(folder, n), source) for n in names]
    return files


def copy_tree(source, tree, file_time=None):
    """Copies the source tree's files to TREE, links as links; with FILE_TIME, every file dated
    so."""
    for relative in source_files(source):
        target = os.path.join(tree, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(source, relative), target, follow_symlinks=False)
        if file_time is not None and not os.path.islink(target):
            os.utime(target, (file_time, file_time))
