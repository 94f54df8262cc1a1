#!/usr/bin/python3
"""The Debian package, made from the build as a user makes it, checked as Debian checks packages,
then installed into a scratch root, run from its menu entry and purged again.

The scratch root has its own dpkg database, so the real system is never touched. The installed
program runs on the X display in $DISPLAY with the logging fixture module as its voice: in place of
the packaged module and in the program's current directory, so that the test holds wherever the
program looks for drive C.

Usage: PackageTest.py BUILD_DIR LOGGING_VOICE_MODULE SEND_CLOSE_REQUEST
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import TICK_PATIENCE, WELCOME, VoiceLog, reading, xdotool  # noqa: E402

BUILD = MODULE = CLOSER = None
APP_ID = "org.lintuvo.Lintuvo"
COUNT_UP = (132, 465)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=120, **kwargs)


def as_root(args):
    """dpkg unpacks files as root:root; a normal user gets there through fakeroot."""
    return args if os.geteuid() == 0 else ["fakeroot", *args]


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lintuvo-package-")
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
            "-B", os.path.join(cls.tmp, "pkg"))
        debs = glob.glob(os.path.join(cls.tmp, "pkg", "lintuvo_*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.contents = [line.split()[-1][1:] for line in
                        run("dpkg-deb", "-c", cls.deb).stdout.splitlines()]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_lintian_finds_nothing(self):
        result = subprocess.run(["lintian", "--pedantic", "-I", "--show-overrides", self.deb],
                                capture_output=True, text=True, timeout=240)
        print(result.stdout, end="")
        tags = [line for line in result.stdout.splitlines() if not line.startswith("N: ")]
        unexplained = [tag for tag in tags if not tag.startswith("O: ")]
        self.assertEqual(unexplained, [], "lintian reports tags")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "lintuvo")
        self.assertRegex(self.field("Version"), r"^\d+(\.\d+)*-\d+$")
        self.assertNotIn("example", self.field("Maintainer"))
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        self.assertEqual(len(depends), len(set(depends)), depends)
        for package in ("libqt6widgets6", "libespeak-ng1", "libasound2", "fonts-arphic-ukai",
                        "fonts-arphic-uming"):
            self.assertIn(package, depends)
        recommends = self.field("Recommends").split(", ")
        self.assertIn("qt6-wayland", recommends)

    def test_files_where_policy_and_the_desktop_look(self):
        files = [path for path in self.contents if not path.endswith("/")]
        multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").stdout.strip()
        for path in ("/usr/bin/lintuvo", "/usr/share/doc/lintuvo/copyright",
                     "/usr/share/doc/lintuvo/changelog.Debian.gz", "/usr/share/man/man1/lintuvo.1.gz",
                     f"/usr/share/applications/{APP_ID}.desktop",
                     f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
                     "/usr/share/icons/hicolor/scalable/apps/lintuvo.svg",
                     f"/usr/lib/{multiarch}/lintuvo/drive_c/going32/govcapi.dll"):
            self.assertIn(path, files)
        self.assertEqual([p for p in files if p.startswith("/usr/local/")], [])
        # The menu and the icon cache are brought up to date by the file triggers of these two
        # packages, which fire only for the folders they name.
        for package in ("desktop-file-utils", "hicolor-icon-theme"):
            with open(f"/var/lib/dpkg/info/{package}.triggers", encoding="utf-8") as f:
                folders = [line.split()[1] for line in f if line.startswith("interest")]
            self.assertTrue(any(path.startswith(folder + "/") for path in files
                                for folder in folders), (package, folders))

    def test_install_run_and_purge(self):
        root = os.path.join(self.tmp, "root")
        admin = os.path.join(root, "var", "lib", "dpkg")
        for folder in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, folder))
        open(os.path.join(admin, "status"), "w").close()
        dpkg = ["dpkg", f"--root={root}", f"--admindir={admin}",
                f"--log={os.path.join(self.tmp, 'dpkg.log')}", "--force-depends"]
        run(*as_root(dpkg + ["--install", self.deb]))
        status = run("dpkg-query", f"--admindir={admin}", "-W", "-f=${Status}", "lintuvo").stdout
        self.assertEqual(status, "install ok installed")

        multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").stdout.strip()
        packaged = os.path.join(root, "usr", "lib", multiarch, "lintuvo", "drive_c", "going32")
        shutil.copy(MODULE, os.path.join(packaged, "govcapi.dll"))
        cwd = os.path.join(self.tmp, "cwd")
        os.makedirs(cwd)
        shutil.copy(MODULE, os.path.join(cwd, "govcapi.dll"))

        self.run_from_menu_entry(root, [os.path.join(folder, "govcapi.log")
                                        for folder in (packaged, cwd)])

        # The log is the test's, not the package's: dpkg would rightly keep its folder for it.
        if os.path.exists(os.path.join(packaged, "govcapi.log")):
            os.remove(os.path.join(packaged, "govcapi.log"))
        run(*as_root(dpkg + ["--purge", "lintuvo"]))
        left = [os.path.relpath(os.path.join(d, f), root)
                for d, dirs, files in os.walk(root) for f in files + dirs]
        left = [p for p in left if p not in ("var", "var/lib", "var/lib/dpkg")
                and not p.startswith("var/lib/dpkg/")]
        self.assertEqual(left, [], "the purge left files behind")
        status = subprocess.run(["dpkg-query", f"--admindir={admin}", "-W", "-f=${Status}",
                                 "lintuvo"], capture_output=True, text=True).stdout
        self.assertIn(status, ("", "unknown ok not-installed"))

    def run_from_menu_entry(self, root, logs):
        entry = os.path.join(root, "usr", "share", "applications", f"{APP_ID}.desktop")
        with open(entry, encoding="utf-8") as f:
            exec_line = re.search(r"^Exec=(.*)$", f.read(), re.M).group(1)
        args = [a for a in shlex.split(exec_line) if not re.fullmatch(r"%[a-zA-Z]", a)]
        path = os.path.join(root, "usr", "bin") + os.pathsep + os.environ["PATH"]
        program_file = shutil.which(args[0], path=path)
        self.assertEqual(program_file, os.path.join(root, "usr", "bin", "lintuvo"))

        # The display has been idle while the package was made and installed; start the program
        # once it answers.
        deadline = time.monotonic() + 20
        while subprocess.run(["xdpyinfo"], capture_output=True).returncode != 0:
            self.assertLess(time.monotonic(), deadline, "the display does not answer")
            time.sleep(0.1)
        program = subprocess.Popen([program_file, *args[1:]], cwd=os.path.dirname(logs[1]),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = None
        deadline = time.monotonic() + 20
        while window is None and time.monotonic() < deadline:
            if program.poll() is not None:
                self.fail("the program ended before showing its window: "
                          + program.stderr.read().decode(errors="replace"))
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dorimbo$"],
                                   capture_output=True, text=True).stdout.split()
            window = found[0] if found else None
            time.sleep(0.05)
        self.assertIsNotNone(window, "the window did not appear")

        log = self.wait_for_log(logs)
        self.assertEqual(log.wait_spoken(1, 10)[0], WELCOME)
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        self.assertEqual(log.wait_spoken(2, TICK_PATIENCE)[0], reading(1))
        self.assertEqual(log.wait_spoken(3, TICK_PATIENCE)[0], reading(2))

        run(CLOSER, window)
        try:
            _, err = program.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        log.poll()
        self.assertEqual(log.lines[-2:], ["GOIME_stopSpeech", "unload"], log.lines)

    def wait_for_log(self, logs):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            present = [path for path in logs if os.path.exists(path)]
            if present:
                self.assertEqual(len(present), 1, "the program loaded two voice modules")
                print(f"the program spoke through {present[0]}")
                return VoiceLog(present[0])
            time.sleep(0.05)
        self.fail("the program loaded no voice module")


if __name__ == "__main__":
    BUILD, MODULE, CLOSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
