#!/usr/bin/python3
"""SIGTERM, SIGHUP and SIGINT close the built program as its window's close does: the close
query stops the timer and the speech, the destruction stops and unloads the voice module, and
the program exits 0, whenever the signal comes and however many follow it.

The program runs on the X display in $DISPLAY, in a scratch folder with the logging fixture voice
module, whose log shows the close's calls.

Usage: SignalCloseTest.py LINTUVO LOGGING_VOICE_MODULE SEND_CLOSE_REQUEST
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import VoiceLog, reading, start_program, xdotool  # noqa: E402

PROGRAM = MODULE = CLOSER = None
COUNT_UP = (132, 465)
SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
# What the window's close leaves in the log after the last text: the close query's stop, then
# the destruction's stop and unload.
CLOSE_CALLS = ["GOIME_stopSpeech", "GOIME_stopSpeech", "unload"]


def process_state(pid):
    """The state letter of a process (T: stopped), from /proc."""
    with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def calls_after_last_text(lines):
    last = max(i for i, line in enumerate(lines) if line.startswith("GOIME_speechText"))
    return lines[last + 1:]


class SignalCloseTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-signal-")
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.copy(MODULE, os.path.join(self.folder, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(self.folder, "govcapi.log"))

    def start(self, wait_for_window=True):
        return start_program(self, PROGRAM, self.folder, wait_for_window=wait_for_window)

    def start_counting(self):
        program, window = self.start()
        self.log.wait_spoken(1, 10)
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        self.assertEqual(self.log.wait_spoken(2, 10)[0], reading(1))
        return program, window

    def assert_closed_cleanly(self, program):
        try:
            _, err = program.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        self.log.poll()
        self.assertEqual(calls_after_last_text(self.log.lines), CLOSE_CALLS, self.log.lines)
        self.assertEqual(self.log.lines.count("unload"), 1, self.log.lines)

    def test_each_signal_while_counting_closes_as_the_window_does(self):
        # The window's own close, for the record of what a close leaves in the log.
        program, window = self.start_counting()
        subprocess.run([CLOSER, window], check=True, timeout=10)
        self.assert_closed_cleanly(program)
        for number in SIGNALS:
            with self.subTest(signal=number.name):
                os.remove(self.log.path)
                self.log = VoiceLog(self.log.path)
                program, _ = self.start_counting()
                program.send_signal(number)
                self.assert_closed_cleanly(program)
                # The timer was off before the speech stopped: nothing was said after it.
                self.assertEqual(len(self.log.spoken()), 2, self.log.lines)

    def test_signals_that_keep_coming_while_it_closes_close_it_once(self):
        program, _ = self.start_counting()
        # Every signal at once first: held stopped, the program cannot close between them, however
        # slowly this test is scheduled on a busy machine. Then more while it closes.
        program.send_signal(signal.SIGSTOP)
        deadline = time.monotonic() + 10
        while process_state(program.pid) != "T":
            self.assertLess(time.monotonic(), deadline, "the program did not stop")
            time.sleep(0.01)
        for number in SIGNALS:
            program.send_signal(number)
        program.send_signal(signal.SIGCONT)
        sent = len(SIGNALS)
        deadline = time.monotonic() + 15
        while program.poll() is None and time.monotonic() < deadline:
            try:
                program.send_signal(SIGNALS[sent % len(SIGNALS)])
            except ProcessLookupError:
                break
            sent += 1
            time.sleep(0.002)
        self.assert_closed_cleanly(program)

    def test_a_signal_while_it_starts_closes_it_once_it_is_up(self):
        # As soon as the module is loaded, while the window is being made and shown.
        program, _ = self.start(wait_for_window=False)
        deadline = time.monotonic() + 20
        while "load" not in self.log.lines:
            self.assertIsNone(program.poll(), "the program ended before loading the module")
            self.assertLess(time.monotonic(), deadline, "the module was never loaded")
            self.log.poll()
            time.sleep(0.001)
        program.send_signal(signal.SIGTERM)
        self.assert_closed_cleanly(program)

    def test_a_signal_ignored_by_whoever_started_it_stays_ignored(self):
        # nohup's promise: SIGHUP, ignored when the program starts, does not end it.
        program = subprocess.Popen(["nohup", PROGRAM], cwd=self.folder, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        self.log.wait_spoken(1, 20)
        program.send_signal(signal.SIGHUP)
        time.sleep(1)
        self.assertIsNone(program.poll(), "SIGHUP ended a program started under nohup")
        program.send_signal(signal.SIGTERM)
        self.assert_closed_cleanly(program)


if __name__ == "__main__":
    PROGRAM, MODULE, CLOSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
