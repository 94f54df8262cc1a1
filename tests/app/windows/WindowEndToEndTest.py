#!/usr/bin/python3
"""Lintuvo.exe under wine, started and driven from outside as a user would, on the X display in
$DISPLAY (a private Xvfb without a window manager).

The logging fixture voice module lies at C:\\going32\\govcapi.dll of the test's wine prefix,
where the program looks first; its log beside it shows what the program said, and when. Clicks
come from server_click, timed by the X server, keys from xdotool; the close request is the
WM_DELETE_WINDOW message a window manager sends. A screenshot of the running program is kept in
the build tree.

A copy of the program whose form description is broken (ReplaceResource rewrites it) shows the
exception that escapes to the entry point.

Usage: WindowEndToEndTest.py WINE_RUN LINTUVO_EXE LOGGING_VOICE_MODULE SCREENSHOT REPLACE_RESOURCE
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (BEAT_SLACK, INTERVAL, TICK_PATIENCE, WELCOME, VoiceLog,  # noqa: E402
                     reading, xdotool)
import server_click  # noqa: E402

WINE_RUN = PROGRAM = MODULE = SCREENSHOT = REPLACE_RESOURCE = None

# The window's parts, in client coordinates: the centres of the panels and boxes.
COUNT_UP, PAUSE, COUNT_DOWN = (132, 465), (396, 465), (660, 465)
START_BOX, STEP_BOX = (134, 363), (750, 363)
FORM_COLOUR = (218, 218, 255)
PANEL_COLOURS = {COUNT_UP: (255, 232, 208), PAUSE: (170, 170, 255), COUNT_DOWN: (208, 255, 172)}
# The Chinese faces of the form, by fonts that Debian has.
FONT_REPLACEMENTS = {"標楷體": "AR PL UKai TW", "新細明體": "AR PL UMing TW"}


def prefix_of(program):
    """The wine prefix that scripts/wine-run uses for a program of this build tree."""
    folder = os.path.dirname(os.path.realpath(program))
    while folder != "/" and not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        folder = os.path.dirname(folder)
    return os.environ.get("LINTUVO_WINEPREFIX", os.path.join(folder, "wineprefix"))


def send_close_request(window):
    """What a window manager's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    assert display, "cannot open the display"
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def screen_pixels(png):
    """The screen as (width, rows of (r, g, b)), read through ImageMagick's plain PPM."""
    ppm = subprocess.run(["/usr/bin/convert", png, "-compress", "none", "ppm:-"], check=True,
                         capture_output=True, timeout=30).stdout.split()
    width, height = int(ppm[1]), int(ppm[2])
    values = list(map(int, ppm[4:]))
    pixels = [tuple(values[i:i + 3]) for i in range(0, len(values), 3)]
    return width, [pixels[y * width:(y + 1) * width] for y in range(height)]


class WindowEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = prefix_of(PROGRAM)
        subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-prefix"), cls.prefix],
                       check=True, capture_output=True, timeout=300)
        env = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all", LANG="C.UTF-8",
                   LC_ALL="C.UTF-8")
        for face, replacement in FONT_REPLACEMENTS.items():
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements",
                            "/v", face, "/d", replacement, "/f"], env=env, check=True,
                           capture_output=True, timeout=60)
        cls.going32 = os.path.join(cls.prefix, "drive_c", "going32")
        cls.env = env
        os.makedirs(os.path.dirname(SCREENSHOT), exist_ok=True)

    def set_screen_dpi(self, dpi):
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                        "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=self.env, check=True,
                       capture_output=True, timeout=60)

    def setUp(self):
        # A current folder without any module: only drive C may provide one.
        self.folder = tempfile.mkdtemp(prefix="lintuvo-wine-e2e-")
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.rmtree(self.going32, ignore_errors=True)
        self.addCleanup(shutil.rmtree, self.going32, True)
        self.log = VoiceLog(os.path.join(self.going32, "govcapi.log"))

    def install_module(self):
        os.makedirs(self.going32)
        shutil.copy(MODULE, os.path.join(self.going32, "govcapi.dll"))

    def start(self, exe=None, name="Dorimbo"):
        program = subprocess.Popen([WINE_RUN, exe or PROGRAM], cwd=self.folder,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.assertIsNone(program.poll(), "the program ended before showing its window")
            found = self.visible(name)
            if found:
                return program, found[0]
            time.sleep(0.1)
        self.fail(f"no window named {name} appeared")

    @staticmethod
    def visible(name):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                               capture_output=True, text=True).stdout.split()
        return [int(w) for w in found]

    def close(self, program, window):
        send_close_request(window)
        try:
            _, err = program.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))

    def click(self, window, point):
        """Clicks; returns a time at or before the click, on time.monotonic()'s clock."""
        return server_click.click(window, *point)

    def enter(self, window, box, text):
        self.click(window, box)
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "End", "BackSpace", "BackSpace", "BackSpace")
        xdotool("type", "--delay", "30", text)
        xdotool("key", "Return")

    def geometry(self, window):
        info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                              check=True).stdout
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def check_screenshot(self, window):
        left, top, _, _ = self.geometry(window)

        def most_common(rows, cx, cy, half=30):
            counts = {}
            for y in range(top + cy - half, top + cy + half):
                for x in range(left + cx - half, left + cx + half):
                    counts[rows[y][x]] = counts.get(rows[y][x], 0) + 1
            return max(counts, key=counts.get)

        # The welcome is spoken as the window is shown, before wine has painted it: a busy
        # machine may still show the bare screen for a while.
        deadline = time.monotonic() + 20
        while True:
            subprocess.run(["import", "-window", "root", SCREENSHOT], check=True, timeout=30)
            _, rows = screen_pixels(SCREENSHOT)
            panels = {centre: most_common(rows, *centre) for centre in PANEL_COLOURS}
            if panels == PANEL_COLOURS or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        for centre, colour in PANEL_COLOURS.items():
            self.assertEqual(panels[centre], colour, f"panel at {centre}")
        self.assertEqual(rows[top + 5][left + 5], FORM_COLOUR, "the form's own colour")
        # The caption of a panel is drawn in black over its colour.
        caption = [rows[top + y][left + x] for y in range(430, 500) for x in range(90, 175)]
        self.assertIn((0, 0, 0), caption)

    def test_counts_reads_and_closes(self):
        self.install_module()
        program, window = self.start()

        left, top, width, height = self.geometry(window)
        self.assertEqual((width, height), (792, 550))
        # The application's window carries the task bar button and shows nothing of itself.
        self.assertEqual(self.visible("Lintuvo"), [])
        # Centred on the 1280 x 1024 screen; the frame (drawn by nobody here) is above the client.
        self.assertLessEqual(abs(left + width // 2 - 640), 8)
        self.assertLessEqual(abs(top + height // 2 - 512), 40)

        welcome, _ = self.log.wait_spoken(1, 20)
        self.assertEqual(welcome, WELCOME)
        self.assertEqual(self.log.lines[:2], ["load", "GOIME_stopSpeech"])
        self.check_screenshot(window)

        # Count up: the first tick one full interval after the click, then on the beat.
        # The click's time is at or before the click, a tick is seen at or after it comes; wine's
        # timers count from the wineserver's clock, read when it last woke, a little before.
        clicked = self.click(window, COUNT_UP)
        text, first = self.log.wait_spoken(2, TICK_PATIENCE)
        self.assertEqual(text, reading(1))
        self.assertGreater(first - clicked, INTERVAL - 0.05)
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

        # Counting on from there lands on the start number, then moves by the step; turning
        # round takes effect at the next tick.
        self.click(window, COUNT_UP)
        self.assertEqual(self.log.wait_spoken(4, TICK_PATIENCE)[0], reading(42))
        self.assertEqual(self.log.wait_spoken(5, TICK_PATIENCE)[0], reading(52))
        self.click(window, COUNT_DOWN)
        self.assertEqual(self.log.wait_spoken(6, TICK_PATIENCE)[0], reading(42))

        for i, line in enumerate(self.log.lines):
            if line.startswith("GOIME_speechText"):
                self.assertEqual(self.log.lines[i - 1], "GOIME_stopSpeech", self.log.lines)

        # A close request while counting ends the program, with the speech stopped and released.
        self.close(program, window)
        self.log.poll()
        self.assertEqual(self.log.lines[-2:], ["GOIME_stopSpeech", "unload"], self.log.lines)
        self.assertEqual(len(self.log.spoken()), 6, self.log.lines)

    def test_scales_with_the_screen_dpi(self):
        # The manifest declares the program DPI aware: at 150 % it draws everything half as large
        # again, itself, rather than being stretched by the system.
        self.set_screen_dpi(144)
        self.addCleanup(self.set_screen_dpi, 96)
        program, window = self.start()
        left, top, width, height = self.geometry(window)
        self.assertEqual((width, height), (1188, 825))
        shot = SCREENSHOT.replace(".png", "-144dpi.png")
        # Above each panel's caption, where nothing but the panel's colour is.
        points = {(left + x * 3 // 2, top + (y - 70) * 3 // 2): c for (x, y), c in
                  PANEL_COLOURS.items()}
        for _ in range(20):  # until the first frame is on screen
            subprocess.run(["import", "-window", "root", shot], check=True, timeout=30)
            _, rows = screen_pixels(shot)
            seen = {(x, y): rows[y][x] for (x, y) in points}
            if seen == points:
                break
            time.sleep(0.25)
        self.assertEqual(seen, points)
        self.close(program, window)

    def test_an_exception_escaping_to_the_entry_is_shown_once_then_the_program_ends(self):
        # A copy of the program (inside the build tree, for the prefix) with a form description
        # of another class: reading it fails inside CreateForm.
        broken = os.path.join(os.getcwd(), "broken")
        shutil.rmtree(broken, ignore_errors=True)
        os.makedirs(broken)
        self.addCleanup(shutil.rmtree, broken, True)
        exe = os.path.join(broken, "Lintuvo.exe")
        shutil.copy(PROGRAM, exe)
        form = os.path.join(broken, "Form1.dfm")
        with open(form, "w", encoding="utf-8") as f:
            f.write("object Form1: TForm2\n  Caption = 'Dorimbo'\nend\n")
        subprocess.run([WINE_RUN, REPLACE_RESOURCE, exe, "TFORM1", "1028", form], check=True,
                       capture_output=True, timeout=120)

        # The box bears the application's title; the window never opens.
        program, box = self.start(exe, name="Lintuvo")
        self.assertEqual(len(self.visible("Lintuvo")), 1, "the box, and nothing else of that name")
        _, _, width, height = self.geometry(box)
        self.assertGreater(width * height, 100 * 50, "too small for a message box")
        self.assertEqual(self.visible("Dorimbo"), [])
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", SCREENSHOT.replace(".png", "-error.png")],
                       check=True, timeout=30)
        xdotool("windowfocus", "--sync", box)
        xdotool("key", "Return")
        try:
            program.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail(f"still running after the box was answered; boxes: {self.visible('Lintuvo')}")
        self.assertEqual(program.returncode, 0)

    def test_without_a_module_runs_silently(self):
        program, window = self.start()
        self.click(window, COUNT_UP)
        time.sleep(2 * INTERVAL + 0.5)
        self.assertIsNone(program.poll())
        self.close(program, window)
        self.assertFalse(os.path.exists(self.going32))
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    WINE_RUN, PROGRAM, MODULE, SCREENSHOT, REPLACE_RESOURCE = sys.argv[1:6]
    unittest.main(argv=sys.argv[:1], verbosity=2)
