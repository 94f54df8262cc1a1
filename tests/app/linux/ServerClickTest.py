#!/usr/bin/python3
"""The end-to-end tests' click timer, server_click, against a real X server (the display in
$DISPLAY): its time is on time.monotonic()'s clock, and at or before the press that a window of
the test's own receives, whatever the load.

Usage: ServerClickTest.py
"""

import ctypes
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import server_click  # noqa: E402

BUTTON_PRESS, BUTTON_RELEASE, MAP_NOTIFY = 4, 5, 19
BUTTON_PRESS_MASK, BUTTON_RELEASE_MASK, STRUCTURE_NOTIFY_MASK = 1 << 2, 1 << 3, 1 << 17


class ButtonEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int),
                ("y", ctypes.c_int), ("x_root", ctypes.c_int), ("y_root", ctypes.c_int),
                ("state", ctypes.c_uint), ("button", ctypes.c_uint),
                ("same_screen", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xbutton", ButtonEvent), ("pad", ctypes.c_long * 24)]


class ServerClickTest(unittest.TestCase):
    def test_server_times_come_onto_the_monotonic_clock_across_the_wrap(self):
        wrap = 2 ** 32
        cases = [
            # server ms, before, after, expected seconds
            (5000, 4.9995, 5.001, 5.0),
            (5000, 5.3, 5.4, 5.0),                     # read a little before the request
            ((wrap + 5000) % wrap, wrap / 1000 + 4.9995, wrap / 1000 + 5.001,
             (wrap + 5000) / 1000),                     # after the 49.7 days of a wrap
            (wrap - 10, wrap / 1000 + 0.0, wrap / 1000 + 0.02, (wrap - 10) / 1000),
        ]
        for server_ms, before, after, expected in cases:
            with self.subTest(server_ms=server_ms, before=before):
                self.assertAlmostEqual(server_click.to_monotonic(server_ms, before, after),
                                       expected, places=6)

    def test_a_server_on_another_clock_is_refused(self):
        # Later than the call returned; decades off (a wall clock); more than the slack before.
        for server_ms, before, after in [(9000, 5.0, 5.01), (0, 2 ** 31 / 1000, 2 ** 31 / 1000 + 1),
                                         (3990, 5.0, 5.01)]:
            with self.subTest(server_ms=server_ms, before=before):
                with self.assertRaises(AssertionError):
                    server_click.to_monotonic(server_ms, before, after)

    def test_the_time_is_at_or_before_the_press_a_window_receives(self):
        x11, _ = server_click._libraries()
        x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
        display = x11.XOpenDisplay(None)
        self.assertTrue(display, "cannot open the display")
        self.addCleanup(x11.XCloseDisplay, display)
        root = x11.XDefaultRootWindow(display)
        window = x11.XCreateSimpleWindow(display, root, 40, 40, 200, 100, 0, 0, 0xFFFFFF)
        x11.XSelectInput(display, window,
                         BUTTON_PRESS_MASK | BUTTON_RELEASE_MASK | STRUCTURE_NOTIFY_MASK)
        x11.XMapWindow(display, window)
        event = Event()
        while True:
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type == MAP_NOTIFY:
                break

        for round in range(20):
            with self.subTest(round=round):
                before = time.monotonic()
                clicked = server_click.click(window, 100, 50)
                after = time.monotonic()
                self.assertLessEqual(before - 1.0, clicked)
                self.assertLessEqual(clicked, after)
                seen = {}
                while len(seen) < 2:
                    x11.XNextEvent(display, ctypes.byref(event))
                    if event.type in (BUTTON_PRESS, BUTTON_RELEASE):
                        seen[event.type] = event.xbutton
                press = seen[BUTTON_PRESS]
                self.assertEqual((press.x, press.y, press.button), (100, 50, 1))
                pressed = server_click.to_monotonic(press.time, before, after)
                released = server_click.to_monotonic(seen[BUTTON_RELEASE].time, before, after)
                self.assertLessEqual(clicked, pressed)
                self.assertLessEqual(pressed, released)


if __name__ == "__main__":
    unittest.main(verbosity=2)
