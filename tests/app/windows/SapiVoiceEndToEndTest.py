#!/usr/bin/python3
"""Lintuvo.exe under wine with the stand-in SAPI voice module, started from outside as a user
would, on the X display in $DISPLAY.

Run from a folder that holds the program and the SAPI module, it loads that module, which
reaches SAPI (wine's loader reports each library loaded), counts, and closes with exit code 0:
wine has no Chinese voice, so the module stays silent without failing. With the logging fixture
module at C:\\going32 as well, the input method's own place wins, and the folder's module is not
loaded at all.

Usage: SapiVoiceEndToEndTest.py WINE_RUN LINTUVO_EXE SAPI_VOICE_MODULE LOGGING_VOICE_MODULE
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, here)
from driving import INTERVAL, WELCOME, VoiceLog, reading, xdotool  # noqa: E402
from WindowEndToEndTest import COUNT_UP, prefix_of, send_close_request  # noqa: E402

WINE_RUN = PROGRAM = SAPI_MODULE = LOGGING_MODULE = None


def loaded(stderr, name):
    """The paths wine's loader reports for libraries of that file name (WINEDEBUG=+loaddll),
    which it writes with each backslash escaped."""
    paths = [path.replace("\\\\", "\\") for path in re.findall(r'Loaded L"([^"]+)"', stderr)]
    return [path for path in paths if path.lower().endswith("\\" + name)]


class SapiVoiceEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = prefix_of(PROGRAM)
        subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-prefix"), cls.prefix],
                       check=True, capture_output=True, timeout=300)
        cls.going32 = os.path.join(cls.prefix, "drive_c", "going32")

    def setUp(self):
        # Inside the build tree (where the program's wine prefix is found): the program and the
        # SAPI module side by side, as the zip unpacks them.
        self.folder = tempfile.mkdtemp(prefix="sapi-voice-", dir=os.getcwd())
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program = os.path.join(self.folder, "Lintuvo.exe")
        shutil.copy(PROGRAM, self.program)
        shutil.copy(SAPI_MODULE, os.path.join(self.folder, "govcapi.dll"))
        shutil.rmtree(self.going32, ignore_errors=True)
        self.addCleanup(shutil.rmtree, self.going32, True)

    def run_counting(self, beats):
        """Starts the program, counts up for that many beats and closes it; its stderr."""
        env = dict(os.environ, WINEDEBUG="+loaddll")
        program = subprocess.Popen([WINE_RUN, self.program], cwd=self.folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = None
        deadline = time.monotonic() + 60
        while window is None and time.monotonic() < deadline:
            self.assertIsNone(program.poll(), "the program ended before showing its window")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dorimbo$"],
                                   capture_output=True, text=True).stdout.split()
            window = int(found[0]) if found else None
            time.sleep(0.1)
        self.assertIsNotNone(window, "no window appeared")
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        time.sleep(beats * INTERVAL + 0.5)
        self.assertIsNone(program.poll(), "the program ended while counting")
        send_close_request(window)
        try:
            _, err = program.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        err = err.decode(errors="replace")
        self.assertEqual(program.returncode, 0, err[-2000:])
        self.assertNotIn("Unhandled exception", err)
        return err

    def test_counts_with_the_module_beside_it_and_closes(self):
        err = self.run_counting(beats=3)
        modules = loaded(err, "govcapi.dll")
        self.assertEqual(len(modules), 1, modules)
        self.assertTrue(modules[0].lower().endswith(
            os.path.basename(self.folder).lower() + "\\govcapi.dll"), modules)
        self.assertTrue(loaded(err, "sapi.dll"), "the module never reached SAPI")

    def test_the_input_methods_own_module_wins(self):
        os.makedirs(self.going32)
        shutil.copy(LOGGING_MODULE, os.path.join(self.going32, "govcapi.dll"))
        log = VoiceLog(os.path.join(self.going32, "govcapi.log"))
        err = self.run_counting(beats=2)
        self.assertEqual([p.lower() for p in loaded(err, "govcapi.dll")],
                         ["c:\\going32\\govcapi.dll"])
        self.assertEqual(loaded(err, "sapi.dll"), [])
        log.poll()
        spoken = [text for text, _ in log.spoken()]
        self.assertEqual(spoken[:3], [WELCOME, reading(1), reading(2)])
        self.assertEqual(log.lines[-2:], ["GOIME_stopSpeech", "unload"])


if __name__ == "__main__":
    WINE_RUN, PROGRAM, SAPI_MODULE, LOGGING_MODULE = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
