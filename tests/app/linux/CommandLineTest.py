#!/usr/bin/python3
"""The built program's command line: --help and --version answer on standard output and exit 0
without a window, with or without a display; every other argument is ignored, as are both after
"--".

Usage: CommandLineTest.py LINTUVO LOGGING_VOICE_MODULE SEND_CLOSE_REQUEST (on an X display)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import VoiceLog  # noqa: E402

PROGRAM = MODULE = CLOSER = None
VERSION_LINE = "lintuvo 1.0.0.0\n"


def without_display():
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


def windows_named_dorimbo():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dorimbo$"],
                          capture_output=True, text=True).stdout.split()


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-cmdline-")
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.copy(MODULE, os.path.join(self.folder, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(self.folder, "govcapi.log"))

    def run_program(self, *args, env=None):
        return subprocess.run([PROGRAM, *args], cwd=self.folder, env=env, capture_output=True,
                              text=True, timeout=30)

    def test_help_and_version_answer_and_exit_without_a_window(self):
        rows = [
            (["--help"], "help"),
            (["--version"], "version"),
            (["--bogus", "--version", "--help"], "version"),  # the first of them is answered
            (["x", "--help", "--version"], "help"),
        ]
        for args, answer in rows:
            for env, where in ((None, "on a display"), (without_display(), "without a display")):
                with self.subTest(args=args, where=where):
                    result = self.run_program(*args, env=env)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                    if answer == "version":
                        self.assertEqual(result.stdout, VERSION_LINE)
                    else:
                        self.assertTrue(result.stdout.startswith("Usage: lintuvo"), result.stdout)
                        self.assertIn("--version", result.stdout)
                        self.assertLess(len(result.stdout.splitlines()), 12, result.stdout)
        # Nothing was loaded, nothing shown.
        self.assertFalse(os.path.exists(self.log.path))
        self.assertEqual(windows_named_dorimbo(), [])

    def test_an_answer_that_cannot_be_written_fails(self):
        with open("/dev/full", "w") as full:
            result = subprocess.run([PROGRAM, "--version"], cwd=self.folder, stdout=full,
                                    stderr=subprocess.PIPE, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)

    def test_other_arguments_are_ignored(self):
        # Without a display they change nothing of the failure to open one.
        for args in (["--bogus"], ["-h"], ["--", "--help"], ["--help=1"], ["-V", "file"]):
            with self.subTest(args=args):
                result = self.run_program(*args, env=without_display())
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout, "")
                self.assertIn("display", result.stderr.lower())

        # On a display the window opens and speaks as ever, and closes with 0.
        program = subprocess.Popen([PROGRAM, "--", "--version", "--bogus"], cwd=self.folder,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        deadline = time.monotonic() + 20
        while not (found := windows_named_dorimbo()):
            self.assertIsNone(program.poll(), "the program ended before showing its window")
            self.assertLess(time.monotonic(), deadline, "no window named Dorimbo appeared")
            time.sleep(0.05)
        self.log.wait_spoken(1, 10)
        subprocess.run([CLOSER, found[0]], check=True, timeout=10)
        out, err = program.communicate(timeout=10)
        self.assertEqual(program.returncode, 0, err)
        self.assertEqual(out, b"")


if __name__ == "__main__":
    PROGRAM, MODULE, CLOSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
