#!/usr/bin/env python3
"""The build installed with `cmake --install --prefix` into a scratch folder: the installed program
finds its drive C relative to itself, whatever the prefix. A probe copied beside the installed
program resolves "c:\\going32\\govcapi.dll" to the installed stand-in module and loads it; then,
with the logging module in its place, the installed program itself speaks through it from an
empty current directory (under Qt's offscreen platform).

Usage: InstalledDriveCTest.py BUILD_DIR DRIVE_C_PROBE LOGGING_VOICE_MODULE
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import WELCOME, VoiceLog  # noqa: E402

BUILD = PROBE = MODULE = None


class InstalledDriveCTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lintuvo-prefix-")
        cls.prefix = os.path.join(cls.tmp, "any", "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        cls.program = os.path.join(cls.prefix, "bin", "lintuvo")
        modules = glob.glob(os.path.join(cls.prefix, "**", "lintuvo", "drive_c", "going32",
                                         "govcapi.dll"), recursive=True)
        assert len(modules) == 1, modules
        cls.module = modules[0]
        cls.elsewhere = os.path.join(cls.tmp, "elsewhere")
        os.mkdir(cls.elsewhere)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_1_the_probe_beside_the_program_finds_the_installed_module(self):
        probe = os.path.join(self.prefix, "bin", "DriveCProbe")
        shutil.copy2(PROBE, probe)
        out = subprocess.run([probe], cwd=self.elsewhere, check=True, capture_output=True,
                             text=True, timeout=60).stdout
        report = dict(line.split(" ", 1) for line in out.splitlines())
        self.assertEqual(report["path"], self.module)
        self.assertEqual(report["exists"], "1")
        self.assertEqual(report["loads"], "1")

    def test_2_the_installed_program_speaks_through_its_drive_c(self):
        os.remove(self.module)
        shutil.copy2(MODULE, self.module)
        log = VoiceLog(os.path.join(os.path.dirname(self.module), "govcapi.log"))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        program = subprocess.Popen([self.program], cwd=self.elsewhere, env=env)
        try:
            spoken, _ = log.wait_spoken(1, 60)
            self.assertEqual(spoken, WELCOME)
            self.assertEqual(log.lines[:2], ["load", "GOIME_stopSpeech"])
            self.assertEqual(os.listdir(self.elsewhere), [])
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=60)


if __name__ == "__main__":
    BUILD, PROBE, MODULE = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
