#!/usr/bin/python3
"""Lintuvo.exe under wine with a voice module that faults: an access violation inside the
module's speak entry, for the readings of odd numbers, while counting. The program shows the
fault in one message box, as any exception in an event handler, and counts on.

The faulting fixture module lies at C:\\going32\\govcapi.dll of the test's wine prefix and logs
every call before it faults. ReadMessageBox reads the box's text from outside.

Usage: FaultingVoiceEndToEndTest.py WINE_RUN LINTUVO_EXE FAULTING_VOICE_MODULE READ_MESSAGE_BOX
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import TICK_PATIENCE, WELCOME, VoiceLog, reading, xdotool  # noqa: E402
from WindowEndToEndTest import COUNT_UP, prefix_of, send_close_request  # noqa: E402

WINE_RUN = PROGRAM = MODULE = READ_MESSAGE_BOX = None

FAULT = re.compile(r"Access violation at address [0-9A-F]{8} in module 'govcapi\.dll'\. "
                   r"Write of address 00000000\.")


def visible(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                           capture_output=True, text=True).stdout.split()
    return [int(w) for w in found]


class FaultingVoiceEndToEndTest(unittest.TestCase):
    def setUp(self):
        prefix = prefix_of(PROGRAM)
        subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-prefix"), prefix],
                       check=True, capture_output=True, timeout=300)
        self.folder = tempfile.mkdtemp(prefix="lintuvo-wine-fault-")
        self.addCleanup(shutil.rmtree, self.folder)
        going32 = os.path.join(prefix, "drive_c", "going32")
        shutil.rmtree(going32, ignore_errors=True)
        self.addCleanup(shutil.rmtree, going32, True)
        os.makedirs(going32)
        shutil.copy(MODULE, os.path.join(going32, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(going32, "govcapi.log"))

    def wait_for(self, what, condition, limit):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self.assertIsNone(self.program.poll(), f"the program ended, waiting for {what}")
            found = condition()
            if found:
                return found
            time.sleep(0.1)
        self.fail(f"waited {limit} s for {what}")

    def box_texts(self):
        done = subprocess.run([WINE_RUN, READ_MESSAGE_BOX, "Lintuvo"], capture_output=True,
                              timeout=60)
        return done.stdout.decode("utf-8").splitlines() if done.returncode == 0 else []

    def test_a_fault_in_the_module_is_shown_once_and_counting_goes_on(self):
        self.program = program = subprocess.Popen([WINE_RUN, PROGRAM], cwd=self.folder,
                                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = self.wait_for("the window", lambda: visible("Dorimbo"), 60)[0]
        self.assertEqual(self.log.wait_spoken(1, 20)[0], WELCOME)

        # The first tick reads 1: the module faults, the box tells what and where.
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        self.assertEqual(self.log.wait_spoken(2, 10)[0], reading(1))
        box = self.wait_for("the error box", lambda: visible("Lintuvo"), 20)
        self.assertEqual(len(box), 1)
        texts = self.wait_for("the box's text", self.box_texts, 20)
        self.assertTrue(any(FAULT.fullmatch(t) for t in texts), texts)

        # The box stays alone while the count goes on behind it, over the next fault (3).
        self.assertEqual(self.log.wait_spoken(3, TICK_PATIENCE)[0], reading(2))
        self.assertEqual(self.log.wait_spoken(4, TICK_PATIENCE)[0], reading(3))
        time.sleep(0.5)
        self.assertEqual(len(visible("Lintuvo")), 1, "a second box")
        self.assertIsNone(program.poll())

        xdotool("windowfocus", "--sync", box[0])
        xdotool("key", "Return")
        self.wait_for("the box to close", lambda: not visible("Lintuvo"), 20)

        # On it counts; the same fault (at 5) is not shown again.
        self.assertEqual(self.log.wait_spoken(5, TICK_PATIENCE)[0], reading(4))
        self.assertEqual(self.log.wait_spoken(6, TICK_PATIENCE)[0], reading(5))
        self.assertEqual(self.log.wait_spoken(7, TICK_PATIENCE)[0], reading(6))
        self.assertEqual(visible("Lintuvo"), [])

        send_close_request(window)
        try:
            _, err = program.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        self.log.poll()
        self.assertEqual(self.log.lines[-2:], ["GOIME_stopSpeech", "unload"], self.log.lines)


if __name__ == "__main__":
    WINE_RUN, PROGRAM, MODULE, READ_MESSAGE_BOX = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
