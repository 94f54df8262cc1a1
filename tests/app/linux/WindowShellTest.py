#!/usr/bin/python3
"""The built program's window as the X desktop treats it, on the X display in $DISPLAY: where it
opens with and without a window manager, and how the program ends when another client destroys
its window.

Usage: WindowShellTest.py LINTUVO LOGGING_VOICE_MODULE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import TICK_PATIENCE, VoiceLog, reading, xdotool  # noqa: E402

PROGRAM = MODULE = None
COUNT_UP = (132, 465)


def wait_for(condition, limit, what):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"waited {limit} s for {what}")


def screen_size():
    info = subprocess.run(["xwininfo", "-root"], check=True, capture_output=True, text=True,
                          timeout=10).stdout
    return field(info, "Width"), field(info, "Height")


def field(info, name):
    return int(next(line for line in info.splitlines()
                    if line.strip().startswith(name + ":")).split(":")[1])


def client_position(window):
    info = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True,
                          text=True, timeout=10).stdout
    return field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y")


def frame_extents(window):
    """(left, right, top, bottom) as the window manager gives them, or None before it does."""
    out = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True,
                         text=True, timeout=10).stdout
    if "=" not in out:
        return None
    return tuple(int(v) for v in out.split("=", 1)[1].split(","))


class WindowShellTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-shell-")
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.copy(MODULE, os.path.join(self.folder, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(self.folder, "govcapi.log"))

    def start(self):
        program = subprocess.Popen([PROGRAM], cwd=self.folder, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        def stop():
            if program.poll() is None:
                program.kill()
            program.communicate()
        self.addCleanup(stop)

        def window():
            if program.poll() is not None:
                self.fail("the program ended before showing its window: " +
                          program.communicate()[1].decode(errors="replace"))
            found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                    str(program.pid), "--name", "^Dorimbo$"],
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None
        return program, wait_for(window, 20, "a window named Dorimbo")

    def start_window_manager(self):
        # Openbox with its built-in settings: a title bar and a one-pixel border.
        manager = subprocess.Popen(["openbox", "--sm-disable", "--config-file", os.devnull],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            manager.terminate()
            manager.wait(timeout=10)
        self.addCleanup(stop)

        def running():
            root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                  capture_output=True, text=True).stdout
            return "window id" in root
        wait_for(running, 20, "the window manager")

    def test_without_a_window_manager_the_client_area_is_centred(self):
        _, window = self.start()
        width, height = screen_size()
        self.assertEqual(client_position(window), ((width - 792) // 2, (height - 550) // 2))

    def test_under_a_window_manager_the_whole_frame_is_centred(self):
        self.start_window_manager()
        _, window = self.start()
        extents = wait_for(lambda: frame_extents(window), 10, "the frame's extents")
        left, right, top, bottom = extents
        self.assertGreater(top, 0, "the window manager draws a title bar")
        width, height = screen_size()
        frame_width, frame_height = 792 + left + right, 550 + top + bottom
        centre = ((width - frame_width) / 2, (height - frame_height) / 2)

        def centred():
            x, y = client_position(window)
            frame = (x - left, y - top)
            return frame if all(abs(a - b) <= 2 for a, b in zip(frame, centre)) else None
        try:
            wait_for(centred, 10, "the frame to be centred")
        except AssertionError:
            x, y = client_position(window)
            self.fail(f"frame at {(x - left, y - top)}, the screen's centre for it is {centre}")

    def test_a_window_destroyed_from_outside_ends_the_program_as_if_closed(self):
        program, window = self.start()
        self.log.wait_spoken(1, 10)
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        self.assertEqual(self.log.wait_spoken(2, TICK_PATIENCE)[0], reading(1))

        xdotool("windowclose", window)
        try:
            _, err = program.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the program kept running without its window")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        self.log.poll()
        self.assertEqual(self.log.lines[-2:], ["GOIME_stopSpeech", "unload"], self.log.lines)
        # The timer was off before the speech stopped: nothing was said after it.
        self.assertEqual(len(self.log.spoken()), 2, self.log.lines)


if __name__ == "__main__":
    PROGRAM, MODULE = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
