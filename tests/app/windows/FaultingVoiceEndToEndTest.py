#!/usr/bin/python3
"""Lintuvo.exe under wine with a voice module that faults, for the readings of odd numbers,
while counting. A fault inside the module's speak entry is shown in one message box, as any
exception in an event handler, and the program counts on. A fault on a thread the module started
is shown in the same box, once, and the program ends when the box is closed, with the fault's
code, instead of wine's crash dialog; one the module's thread handles itself changes nothing.

Each faulting fixture module lies at C:\\going32\\govcapi.dll of the test's wine prefix and logs
every call before it faults. ReadMessageBox reads the box's text from outside.

Usage: FaultingVoiceEndToEndTest.py WINE_RUN LINTUVO_EXE FAULTING_VOICE_MODULE READ_MESSAGE_BOX
           THREAD_UNHANDLED_FAULT_MODULE THREAD_HANDLED_FAULT_MODULE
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
from WindowEndToEndTest import COUNT_UP, START_BOX, prefix_of, send_close_request  # noqa: E402

WINE_RUN = PROGRAM = MODULE = READ_MESSAGE_BOX = THREAD_UNHANDLED = THREAD_HANDLED = None
# A process ended by an exception code passes its low byte to the host as exit status.
ACCESS_VIOLATION_STATUS = 0xC0000005 & 0xFF

FAULT = re.compile(r"Access violation at address [0-9A-F]{8} in module 'govcapi\.dll'\. "
                   r"Write of address 00000000\.")


def visible(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                           capture_output=True, text=True).stdout.split()
    return [int(w) for w in found]


class FaultingVoiceEndToEndTest(unittest.TestCase):
    def setUp(self):
        self.prefix = prefix_of(PROGRAM)
        subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-prefix"), self.prefix],
                       check=True, capture_output=True, timeout=300)
        self.folder = tempfile.mkdtemp(prefix="lintuvo-wine-fault-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.going32 = os.path.join(self.prefix, "drive_c", "going32")
        shutil.rmtree(self.going32, ignore_errors=True)
        self.addCleanup(shutil.rmtree, self.going32, True)
        self.log = VoiceLog(os.path.join(self.going32, "govcapi.log"))

    def start(self, module):
        """Starts the program with `module` at C:\\going32; returns its window once it has
        spoken the welcome."""
        os.makedirs(self.going32)
        shutil.copy(module, os.path.join(self.going32, "govcapi.dll"))
        self.program = program = subprocess.Popen([WINE_RUN, PROGRAM], cwd=self.folder,
                                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = self.wait_for("the window", lambda: visible("Dorimbo"), 60)[0]
        self.assertEqual(self.log.wait_spoken(1, 20)[0], WELCOME)
        return window

    def crash_handlers(self):
        """Process ids of wine's crash handler (winedbg, which shows the crash dialog) in the
        test's prefix."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmdline = f.read().lower()
                with open(f"/proc/{pid}/environ", "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            if b"winedbg" in cmdline and f"WINEPREFIX={self.prefix}".encode() in environ:
                found.append(int(pid))
        return found

    def assert_ends_after_its_box(self):
        """The fault's box, alone and left open while the program waits; once it is closed
        the program ends with the fault's code, and wine's crash dialog never shows."""
        box = self.wait_for("the error box", lambda: visible("Lintuvo"), 30)
        self.assertEqual(len(box), 1)
        texts = self.wait_for("the box's text", self.box_texts, 20)
        self.assertTrue(any(FAULT.fullmatch(t) for t in texts), texts)
        time.sleep(2)
        self.assertEqual(len(visible("Lintuvo")), 1, "a second box")
        self.assertIsNone(self.program.poll(), "the program ended before its box was closed")
        self.assertEqual(self.crash_handlers(), [])
        self.assertEqual(visible("Program Error"), [])

        xdotool("windowfocus", "--sync", box[0])
        xdotool("key", "Return")
        try:
            _, err = self.program.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after its box was closed")
        self.assertEqual(self.program.returncode, ACCESS_VIOLATION_STATUS,
                         err.decode(errors="replace"))
        self.assertEqual(self.crash_handlers(), [])
        self.assertEqual(visible("Dorimbo"), [])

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
        window = self.start(MODULE)
        program = self.program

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

    def test_a_fault_on_the_modules_own_thread_is_shown_once_and_ends_the_program(self):
        window = self.start(THREAD_UNHANDLED)
        # The first tick reads 1: the module's thread faults while the program goes on.
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        self.assertEqual(self.log.wait_spoken(2, 10)[0], reading(1))
        self.assertEqual(self.wait_for("the thread's fault", lambda: self.log.poll() or
                                       "thread fault" in self.log.lines, 10), True)
        self.assert_ends_after_its_box()
        # Nothing reached the module after its thread's fault, not even the close's stop.
        self.log.poll()
        self.assertEqual(self.log.lines[-1], "thread fault", self.log.lines)

    def test_a_thread_fault_while_the_program_waits_on_the_module_is_shown_too(self):
        # From 3, whose reading makes the speak entry wait for the thread that faults.
        window = self.start(THREAD_UNHANDLED)
        self.enter(window, START_BOX, "3")
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        self.assertEqual(self.log.wait_spoken(2, 10)[0], reading(3))
        self.assert_ends_after_its_box()

    def test_faults_the_modules_thread_handles_itself_change_nothing(self):
        window = self.start(THREAD_HANDLED)
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        for n in range(1, 5):
            self.assertEqual(self.log.wait_spoken(n + 1, 10)[0], reading(n))
        self.log.poll()
        self.assertGreaterEqual(self.log.lines.count("thread fault handled"), 2, self.log.lines)
        self.assertEqual(visible("Lintuvo"), [])
        self.assertEqual(self.crash_handlers(), [])
        send_close_request(window)
        try:
            _, err = self.program.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        self.assertEqual(self.program.returncode, 0, err.decode(errors="replace"))
        self.log.poll()
        self.assertEqual(self.log.lines[-2:], ["GOIME_stopSpeech", "unload"], self.log.lines)

    def enter(self, window, box, text):
        xdotool("mousemove", "--window", window, *box, "click", "1")
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "End", "BackSpace", "BackSpace", "BackSpace")
        xdotool("type", "--delay", "30", text)
        xdotool("key", "Return")


if __name__ == "__main__":
    (WINE_RUN, PROGRAM, MODULE, READ_MESSAGE_BOX, THREAD_UNHANDLED,
     THREAD_HANDLED) = sys.argv[1:7]
    unittest.main(argv=sys.argv[:1], verbosity=2)
