#!/usr/bin/python3
"""The built program in a Wayland session without X: under Debian's weston on its headless
backend it opens its fixed-size window, speaks, and counts when its count-up button is pressed;
where no display answers it says so and fails, never aborting.

A Wayland compositor takes no clicks from other clients, and headless weston has no input
devices, so the button is pressed as a screen reader presses it, through AT-SPI (the test runs
in a D-Bus session of its own, dbus-run-session). The window's size limits are read from the
program's own Wayland protocol log (WAYLAND_DEBUG).

Usage: WaylandEndToEndTest.py LINTUVO LOGGING_VOICE_MODULE
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (BEAT_SLACK, INTERVAL, TICK_PATIENCE, WELCOME, VoiceLog,  # noqa: E402
                     reading)
from AccessibilityTest import actions, descendants, find_application  # noqa: E402

PROGRAM = MODULE = None
SOCKET = "lintuvo-test"
# The most a frame drawn by Qt (title bar and borders) adds to the window's size, each way.
FRAME = 64


def requests(log, interface, request):
    """The arguments of each REQUEST sent to an INTERFACE object in a WAYLAND_DEBUG log, whose
    form differs between releases: xdg_toplevel@15.set_title(...) on Debian 12, #15 on 13."""
    return re.findall(rf"-> {interface}[@#]\d+\.{request}\(([^)]*)\)", log)


def answers(path):
    with socket.socket(socket.AF_UNIX) as s:
        try:
            s.connect(path)
            return True
        except OSError:
            return False


class WaylandEndToEndTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-wayland-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.work = os.path.join(self.folder, "work")
        os.mkdir(self.work)
        shutil.copy(MODULE, os.path.join(self.work, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(self.work, "govcapi.log"))
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE")}
        self.env["XDG_RUNTIME_DIR"] = self.runtime

    def start_weston(self):
        log = open(os.path.join(self.folder, "weston.log"), "wb")
        self.addCleanup(log.close)
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--no-config",
             f"--socket={SOCKET}", "--idle-time=0", "--width=1024", "--height=768"],
            env=self.env, stdout=log, stderr=subprocess.STDOUT)

        def stop():
            weston.terminate()
            weston.wait(timeout=10)
        self.addCleanup(stop)
        deadline = time.monotonic() + 20
        while not answers(os.path.join(self.runtime, SOCKET)):
            self.assertIsNone(weston.poll(), "weston ended at start")
            self.assertLess(time.monotonic(), deadline, "weston's socket did not appear")
            time.sleep(0.05)

    def run_program(self, **env):
        return subprocess.run([PROGRAM], cwd=self.work, env=dict(self.env, **env),
                              capture_output=True, timeout=30)

    def assert_fails_in_one_line(self, result, *words):
        err = result.stderr.decode(errors="replace").strip()
        self.assertEqual(result.returncode, 1, f"ended by a signal? {err}")
        last = err.splitlines()[-1]
        self.assertTrue(last.startswith("lintuvo: "), err)
        for word in words:
            self.assertIn(word, last)

    def test_opens_speaks_counts_and_keeps_its_size_under_weston(self):
        self.start_weston()
        protocol = open(os.path.join(self.folder, "protocol.log"), "w+b")
        self.addCleanup(protocol.close)
        env = dict(self.env, WAYLAND_DISPLAY=SOCKET, WAYLAND_DEBUG="client",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([PROGRAM], cwd=self.work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=protocol)

        def stop():
            if program.poll() is None:
                program.kill()
            program.wait(timeout=10)
        self.addCleanup(stop)

        welcome, _ = self.log.wait_spoken(1, 20)
        self.assertEqual(welcome, WELCOME)
        self.assertIsNone(program.poll())

        # Its own window on the compositor, as large as it must be and no larger; the welcome
        # comes as the window is being shown, so its requests may still be on their way.
        deadline = time.monotonic() + 20
        while True:
            protocol.seek(0)
            sent = protocol.read().decode(errors="replace")
            if "set_window_geometry" in sent or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertEqual(requests(sent, "xdg_toplevel", "set_title")[-1:], ['"Dorimbo"'])
        # Fixed: the least and the most it may be are one size. Qt 6.4 gives the content's,
        # 792x550; Qt 6.8 the window's with the frame Qt draws around it under weston, which is
        # the window geometry it sends.
        minimum = requests(sent, "xdg_toplevel", "set_min_size")[-1:]
        maximum = requests(sent, "xdg_toplevel", "set_max_size")[-1:]
        geometry = requests(sent, "xdg_surface", "set_window_geometry")[-1:]
        self.assertEqual(len(minimum), 1, "no least size was set")
        self.assertEqual(minimum, maximum)
        self.assertEqual(len(geometry), 1, "no window geometry was set")
        framed = tuple(int(n) for n in geometry[0].split(", ")[2:])
        self.assertTrue(792 <= framed[0] <= 792 + FRAME and 550 <= framed[1] <= 550 + FRAME,
                        framed)
        self.assertIn(tuple(int(n) for n in minimum[0].split(", ")), [(792, 550), framed])
        self.assertNotIn("set_maximized", sent)

        app = find_application("Lintuvo", program)
        window = next(w for w in app if w.getRole() == pyatspi.ROLE_FRAME)
        self.assertEqual(window.name, "Dorimbo")
        count_up = next(p for p in descendants(window) if p.name == "正數")
        self.assertEqual(actions(count_up), ["Press"])
        pressed = time.monotonic()
        self.assertTrue(count_up.queryAction().doAction(0))
        text, first = self.log.wait_spoken(2, TICK_PATIENCE)
        self.assertEqual(text, reading(1))
        # Taken before the press: the tick cannot be seen sooner than an interval after it.
        self.assertGreaterEqual(first - pressed, INTERVAL)
        text, second = self.log.wait_spoken(3, TICK_PATIENCE)
        self.assertEqual(text, reading(2))
        self.assertAlmostEqual(second - first, INTERVAL, delta=BEAT_SLACK)
        self.assertIsNone(program.poll())

    def test_a_wayland_display_that_does_not_answer_is_said_in_one_line(self):
        result = self.run_program(WAYLAND_DISPLAY="wayland-nobody")
        self.assert_fails_in_one_line(result, "wayland-nobody")
        self.assertEqual(len(result.stderr.decode().strip().splitlines()), 1, result.stderr)

    def test_a_socket_that_is_no_compositor_fails_without_aborting(self):
        # It takes the connection and hangs up, as a server of something else would.
        with socket.socket(socket.AF_UNIX) as impostor:
            impostor.bind(os.path.join(self.runtime, "wayland-impostor"))
            impostor.listen(4)

            def hang_up():
                while True:
                    try:
                        connection, _ = impostor.accept()
                    except OSError:
                        return
                    connection.close()
            threading.Thread(target=hang_up, daemon=True).start()
            result = self.run_program(WAYLAND_DISPLAY="wayland-impostor")
            impostor.shutdown(socket.SHUT_RDWR)
        # Qt's Wayland platform says so itself ("Wayland" or "wayland", as the release words it)
        # and ends with status 1.
        err = result.stderr.decode(errors="replace")
        self.assertEqual(result.returncode, 1, f"ended by a signal? {err}")
        self.assertIn("wayland", err.lower())

    def test_a_platform_that_cannot_start_fails_without_aborting(self):
        result = self.run_program(QT_QPA_PLATFORM="no-such-platform")
        self.assert_fails_in_one_line(result, "platform plugin")


if __name__ == "__main__":
    PROGRAM, MODULE = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
