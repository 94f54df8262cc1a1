#!/usr/bin/python3
"""The Windows build, made from the source tree twice, in two folders of different names, with
other file times, time zone, locale and umask: the setup, the zip, and the program and voice
module that go into them have the same bytes. The PE files carry no link time, and the zip's
entries the release's.

Usage: ReproducibleTest.py SOURCE_DIR
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "fixtures", "windows"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pe_file  # noqa: E402
from source_tree import copy_tree  # noqa: E402

SOURCE = None
# (folder, name, environment, umask, file times: None to keep the source tree's)
BUILDS = (("first", "lintuvo", {"TZ": "UTC", "LC_ALL": "C.UTF-8"}, 0o022, None),
          ("second/deeper", "lintuvo-again", {"TZ": "Asia/Taipei", "LC_ALL": "C"}, 0o002,
           1_000_000_000))
OUTPUTS = ["app/windows/installer/Lintuvo-*-setup.exe", "app/windows/Lintuvo-*-win32.zip",
           "app/windows/stage/Lintuvo/Lintuvo.exe", "app/windows/stage/Lintuvo/govcapi.dll",
           "app/windows/installer/LintuvoSetup.dll", "app/windows/installer/Uninstall.exe"]


def build(tmp, where, name, environment, umask, file_time):
    """Copies the source tree to TMP/WHERE/NAME and builds what Windows users get there; returns
    the build folder."""
    tree = os.path.join(tmp, where, name)
    copy_tree(SOURCE, tree, file_time)
    env = {**os.environ, **environment}
    env.pop("SOURCE_DATE_EPOCH", None)
    script = (f"umask {umask:03o} && cmake --preset windows -DBUILD_TESTING=OFF "
              "-DLINTUVO_BENCHMARKS=OFF && cmake --build --preset windows -j3 "
              "--target lintuvo_windows_setup lintuvo_windows_zip")
    result = subprocess.run(["sh", "-c", script], cwd=tree, env=env, capture_output=True,
                            text=True, timeout=1200)
    if result.returncode != 0:
        raise AssertionError(f"the build failed in {tree}:\n{result.stdout[-4000:]}"
                             f"{result.stderr[-4000:]}")
    return os.path.join(tree, "build", "windows")


class ReproducibleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lintuvo-windows-twice-")
        # One after the other, so that a build's time that got into a file would differ.
        cls.builds = [build(cls.tmp, *b) for b in BUILDS]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def output(self, build, pattern):
        found = glob.glob(os.path.join(build, pattern))
        self.assertEqual(len(found), 1, pattern)
        with open(found[0], "rb") as f:
            return f.read()

    def test_two_builds_give_the_same_bytes(self):
        for pattern in OUTPUTS:
            first, second = (self.output(build, pattern) for build in self.builds)
            self.assertTrue(first, pattern)
            self.assertEqual(first, second, pattern)

    def test_no_link_time_in_the_pe_files(self):
        for pattern in OUTPUTS:
            if pattern.endswith(".zip"):
                continue
            pe = pe_file.PeFile(self.output(self.builds[0], pattern))
            if not pattern.endswith("setup.exe"):  # NSIS's own stub, prebuilt
                self.assertEqual(pe.time_stamp, 0, pattern)

    def test_zip_entries_have_the_releases_time(self):
        path = glob.glob(os.path.join(self.builds[0], OUTPUTS[1]))[0]
        with zipfile.ZipFile(path) as archive:
            times = {info.date_time for info in archive.infolist()}
            names = archive.namelist()
        self.assertEqual(len(times), 1, times)
        self.assertEqual(names, sorted(names))


if __name__ == "__main__":
    SOURCE = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
