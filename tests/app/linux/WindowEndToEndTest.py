#!/usr/bin/python3
"""The built program driven from outside as a user drives it, on the X display in $DISPLAY.

It runs in a scratch folder holding the logging fixture voice module, so the program finds the
module in its current directory; clicks come from server_click, timed by the X server, keys
from xdotool, the close request from SendCloseRequest. The voice log shows what the program said,
and when.

Usage: WindowEndToEndTest.py LINTUVO LOGGING_VOICE_MODULE SEND_CLOSE_REQUEST
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (BEAT_SLACK, INTERVAL, TICK_PATIENCE, WELCOME, VoiceLog,  # noqa: E402
                     reading, start_program, xdotool)
import server_click  # noqa: E402

PROGRAM = MODULE = CLOSER = None

# Centres of the window's parts, in client coordinates.
COUNT_UP, PAUSE, COUNT_DOWN = (132, 465), (396, 465), (660, 465)
START_BOX, STEP_BOX = (134, 363), (750, 363)


def window_icons(window):
    """The window's _NET_WM_ICON as {size: [ARGB of each pixel, row by row]}."""
    out = subprocess.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"],
                         check=True, capture_output=True, text=True, timeout=10).stdout
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[width] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


class WindowEndToEndTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-e2e-")
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.copy(MODULE, os.path.join(self.folder, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(self.folder, "govcapi.log"))

    def start(self):
        return start_program(self, PROGRAM, self.folder)

    def click(self, window, point):
        """Clicks; returns a time at or before the click, on time.monotonic()'s clock."""
        return server_click.click(window, *point)

    def enter(self, window, box, text):
        self.click(window, box)
        xdotool("key", "--window", window, "ctrl+a", "BackSpace")
        xdotool("type", "--window", window, "--delay", "20", text)
        xdotool("key", "--window", window, "Return")

    def test_counts_reads_and_closes(self):
        program, window = self.start()

        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        self.assertIn("Width: 792\n", info)
        self.assertIn("Height: 550\n", info)

        # The window carries the program's icon, whichever folder the program runs from: at
        # 32 x 32 the yellow frame at the corner, the red and green fields at the lower corners.
        icons = window_icons(window)
        self.assertIn(16, icons)
        self.assertIn(32, icons)
        self.assertEqual(icons[32][0] & 0xFFFFFF, 0xFFFF00)
        self.assertEqual(icons[32][30 * 32 + 2] & 0xFFFFFF, 0xFF0000)
        self.assertEqual(icons[32][30 * 32 + 29] & 0xFFFFFF, 0x00FF00)

        welcome, _ = self.log.wait_spoken(1, 10)
        self.assertEqual(welcome, WELCOME)
        self.assertEqual(self.log.lines[0], "load")

        # Count up: the first tick one full interval after the click, then on the beat. The
        # click's time is at or before the click and a tick is seen at or after it comes: no
        # tick a whole interval after the click is ever seen earlier.
        clicked = self.click(window, COUNT_UP)
        text, first = self.log.wait_spoken(2, TICK_PATIENCE)
        self.assertEqual(text, reading(1))
        self.assertGreaterEqual(first - clicked, INTERVAL)
        self.assertLess(first - clicked, INTERVAL + BEAT_SLACK)
        text, second = self.log.wait_spoken(3, TICK_PATIENCE)
        self.assertEqual(text, reading(2))
        self.assertAlmostEqual(second - first, INTERVAL, delta=BEAT_SLACK)

        # Pause: nothing more is said, however long it lasts.
        self.click(window, PAUSE)
        time.sleep(2 * INTERVAL)
        self.log.poll()
        self.assertEqual(len(self.log.spoken()), 3)

        # The boxes, each applied with Enter while paused: start at 42, step 10.
        self.enter(window, START_BOX, "42")
        self.enter(window, STEP_BOX, "10")
        time.sleep(0.3)
        self.log.poll()
        self.assertEqual(len(self.log.spoken()), 3, "Enter alone does not tick")

        # Counting on from there lands on the start number, then moves by the step.
        self.click(window, COUNT_UP)
        self.assertEqual(self.log.wait_spoken(4, TICK_PATIENCE)[0], reading(42))
        text, tick = self.log.wait_spoken(5, TICK_PATIENCE)
        self.assertEqual(text, reading(52))

        # Turning round while counting keeps the beat: the next tick comes on the old grid, some
        # two thirds of an interval after the turn. Had the turn started a fresh interval, that
        # tick could be seen no sooner than a whole interval after the turn's time.
        time.sleep(0.5)
        turned = self.click(window, COUNT_DOWN)
        text, next_tick = self.log.wait_spoken(6, TICK_PATIENCE)
        self.assertEqual(text, reading(42))
        self.assertAlmostEqual(next_tick - tick, INTERVAL, delta=BEAT_SLACK)
        self.assertLess(next_tick - turned, INTERVAL)

        # Every text went out after a stop of whatever was being said.
        for i, line in enumerate(self.log.lines):
            if line.startswith("GOIME_speechText"):
                self.assertEqual(self.log.lines[i - 1], "GOIME_stopSpeech", self.log.lines)

        # A close request ends the program cleanly, with the speech stopped and released.
        subprocess.run([CLOSER, window], check=True, timeout=10)
        try:
            _, err = program.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        self.log.poll()
        self.assertEqual(self.log.lines[-2:], ["GOIME_stopSpeech", "unload"], self.log.lines)
        self.assertEqual(len(self.log.spoken()), 6, self.log.lines)

    def test_two_programs_on_one_display_each_window_closes_its_own(self):
        # Each program counts in a folder of its own; a close request to one window ends that
        # program alone, at once, while the other goes on counting until its own window is asked.
        second_folder = tempfile.mkdtemp(prefix="lintuvo-e2e-")
        self.addCleanup(shutil.rmtree, second_folder)
        shutil.copy(MODULE, os.path.join(second_folder, "govcapi.dll"))
        runs = []
        # One after the other: the second window opens over the first, where the clicks land.
        for folder in (self.folder, second_folder):
            program, window = start_program(self, PROGRAM, folder)
            log = VoiceLog(os.path.join(folder, "govcapi.log"))
            log.wait_spoken(1, 10)
            self.click(window, COUNT_UP)
            self.assertEqual(log.wait_spoken(2, TICK_PATIENCE)[0], reading(1))
            runs.append((program, window, log))
        self.assertNotEqual(runs[0][1], runs[1][1], "both programs were given one window")

        for closed, (program, window, log) in enumerate(reversed(runs)):
            subprocess.run([CLOSER, window], check=True, timeout=10)
            try:
                _, err = program.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                self.fail(f"program {2 - closed} did not end after its window's close request")
            self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
            log.poll()
            self.assertEqual(log.lines[-2:], ["GOIME_stopSpeech", "unload"], log.lines)
            if closed == 0:
                # The other one heard nothing of it: it is still up, and still counting.
                other, _, other_log = runs[0]
                self.assertIsNone(other.poll(), "closing one window ended the other program")
                other_log.poll()
                said = len(other_log.spoken())
                self.assertGreater(len(other_log.wait_spoken(said + 1, TICK_PATIENCE)[0]), 0)

    def test_without_a_display_says_so_and_fails(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        result = subprocess.run([PROGRAM], cwd=self.folder, env=env, capture_output=True,
                                timeout=30)
        err = result.stderr.decode(errors="replace").strip()
        self.assertGreater(result.returncode, 0, f"ended by a signal? {err}")
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertIn("display", err.lower())


if __name__ == "__main__":
    PROGRAM, MODULE, CLOSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
