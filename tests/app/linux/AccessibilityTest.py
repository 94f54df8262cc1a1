#!/usr/bin/python3
"""The built program as a screen reader finds it through AT-SPI: the window, its three buttons
and two boxes by role and name, and a button pressed through its action.

Runs on the X display in $DISPLAY inside a D-Bus session of its own (dbus-run-session), where
the accessibility bus is started on demand. The logging fixture voice module shows what the
presses did.

Usage: AccessibilityTest.py LINTUVO LOGGING_VOICE_MODULE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import INTERVAL, TICK_PATIENCE, VoiceLog, reading  # noqa: E402

PROGRAM = MODULE = None


def find_application(name, program, limit=20):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise AssertionError("the program ended before it could be found")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    raise AssertionError(f"no accessible application named {name}")


def descendants(accessible):
    for child in accessible:
        yield child
        yield from descendants(child)


def actions(accessible):
    if "Action" not in pyatspi.listInterfaces(accessible):
        return []
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


class AccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-a11y-")
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.copy(MODULE, os.path.join(self.folder, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(self.folder, "govcapi.log"))
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.program = subprocess.Popen([PROGRAM], cwd=self.folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def stop():
            if self.program.poll() is None:
                self.program.kill()
            self.program.communicate()
        self.addCleanup(stop)
        self.app = find_application("Lintuvo", self.program)
        self.log.wait_spoken(1, 10)  # the welcome: the window is up

    # Roles are compared as AT-SPI's values: their names are the library's wording, and at-spi2
    # 2.56 calls a push button "button".
    def test_the_window_reads_as_a_frame_of_buttons_and_named_boxes(self):
        windows = [w for w in self.app if w.getRole() == pyatspi.ROLE_FRAME]
        self.assertEqual([w.name for w in windows], ["Dorimbo"])
        parts = list(descendants(windows[0]))
        self.assertNotIn(pyatspi.ROLE_FILLER, [p.getRole() for p in parts])

        buttons = {p.name: p for p in parts if p.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        self.assertEqual(sorted(buttons), sorted(["正數", "暫停", "倒數"]))
        for name, button in buttons.items():
            self.assertEqual(actions(button), ["Press"], name)

        boxes = [p for p in parts if p.getRole() == pyatspi.ROLE_TEXT]
        self.assertEqual([b.name for b in boxes], ["起始數", "間隔數"])
        for box in boxes:
            self.assertIn("EditableText", pyatspi.listInterfaces(box))

    def test_pressing_the_buttons_does_what_a_click_does(self):
        window = next(w for w in self.app if w.getRole() == pyatspi.ROLE_FRAME)
        buttons = {p.name: p for p in descendants(window) if p.getRole() == pyatspi.ROLE_PUSH_BUTTON}

        def press(name):
            """Presses; returns a time before the press, which the call may return long after."""
            before = time.monotonic()
            self.assertTrue(buttons[name].queryAction().doAction(0), name)
            return before

        pressed = press("正數")
        text, first = self.log.wait_spoken(2, TICK_PATIENCE)
        self.assertEqual(text, reading(1))
        self.assertGreaterEqual(first - pressed, INTERVAL, "the first tick an interval later")

        press("暫停")
        time.sleep(2 * INTERVAL)
        self.log.poll()
        self.assertEqual(len(self.log.spoken()), 2, self.log.lines)

        press("倒數")
        self.assertEqual(self.log.wait_spoken(3, TICK_PATIENCE)[0], reading(0))


if __name__ == "__main__":
    PROGRAM, MODULE = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
