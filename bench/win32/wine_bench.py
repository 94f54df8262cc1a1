#!/usr/bin/python3
"""Lintuvo.exe under wine on the X display in $DISPLAY, measured from outside, printing tables.

1. Start-up: from starting the program to the first painted frame (a pixel of the window's own
   colour on screen where the window opens), for Lintuvo.exe and a bare Win32 window in turn,
   in the same wine prefix and the same run; the first, cold start of each is shown apart.
2. The beat: the logging fixture voice module at C:\\going32\\govcapi.dll logs every reading; after
   a click on the count-up panel, the time of each of 20 ticks against the 1.5 s grid set by the
   first tick.

Usage: wine_bench.py WINE_RUN LINTUVO_EXE BARE_WINDOW_EXE LOGGING_VOICE_MODULE
"""

import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5
TICKS = 20
INTERVAL = 1.5
SCREEN = (1280, 1024)
CLIENT = (792, 550)


class Screen:
    """Single pixels of the root window, read straight from the X server."""

    def __init__(self):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("wine_bench.py: cannot open the display")
        self.root = x11.XDefaultRootWindow(self.display)

    def close_request(self, window):
        """What a window manager's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW."""

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        x11 = self.x11
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(Event)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(self.display)

    def pixel(self, x, y):
        image = self.x11.XGetImage(self.display, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        value = self.x11.XGetPixel(image, 0, 0) & 0xFFFFFF
        self.x11.XDestroyImage(image)
        return value


def find_window(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                           capture_output=True, text=True).stdout.split()
    return int(found[0]) if found else None


def close(screen, program, name):
    window = find_window(name)
    if window:
        screen.close_request(window)
    try:
        program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()


def first_frame(screen, wine_run, exe, name, point, colour, folder):
    """Seconds from the start to the first frame with `colour` at `point` of the client area."""
    # Where a centred window of this client size puts that point, give or take its frame.
    left = (SCREEN[0] - CLIENT[0]) // 2 + point[0]
    top = (SCREEN[1] - CLIENT[1]) // 2 + point[1]
    start = time.monotonic()
    program = subprocess.Popen([wine_run, exe], cwd=folder, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < 60:
            if any(screen.pixel(left, top + dy) == colour for dy in (-20, -10, 0, 10)):
                return time.monotonic() - start
            time.sleep(0.002)
        raise RuntimeError(f"{name}: no painted frame within 60 s")
    finally:
        time.sleep(0.5)
        close(screen, program, name)
        time.sleep(0.5)


def startup(screen, wine_run, lintuvo, bare, folder):
    # The pause panel's colour above its caption, and the bare window's one colour, same spot.
    point, colour = (396, 400), 0xAAAAFF
    cold = {}
    warm = {"Lintuvo.exe": [], "BareWindow.exe": []}
    programs = [("Lintuvo.exe", lintuvo, "Dorimbo"), ("BareWindow.exe", bare, "BareWindow")]
    for run in range(RUNS + 1):
        for label, exe, name in programs:
            seconds = first_frame(screen, wine_run, exe, name, point, colour, folder)
            if run == 0:
                cold[label] = seconds
            else:
                warm[label].append(seconds)
    print(f"Start-up to first painted frame under wine (ms; {RUNS} warm runs each, alternating)")
    print(f"{'program':<16}{'cold':>8}{'min':>8}{'median':>8}{'max':>8}")
    for label in warm:
        w = warm[label]
        print(f"{label:<16}{cold[label] * 1000:8.0f}{min(w) * 1000:8.0f}"
              f"{statistics.median(w) * 1000:8.0f}{max(w) * 1000:8.0f}")
    ratio = statistics.median(warm["Lintuvo.exe"]) / statistics.median(warm["BareWindow.exe"])
    print(f"Lintuvo.exe / bare window, medians: {ratio:.2f}")
    print()


def beat(screen, wine_run, lintuvo, module, folder):
    prefix = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(lintuvo))),
                          "wineprefix")
    going32 = os.path.join(prefix, "drive_c", "going32")
    shutil.rmtree(going32, ignore_errors=True)
    os.makedirs(going32)
    shutil.copy(module, os.path.join(going32, "govcapi.dll"))
    log = os.path.join(going32, "govcapi.log")
    program = subprocess.Popen([wine_run, lintuvo], cwd=folder, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        window = None
        while window is None and time.monotonic() < deadline:
            window = find_window("Dorimbo")
            time.sleep(0.05)
        time.sleep(1)
        # xdotool takes some 100 ms: the click lies between these two.
        clicked = time.monotonic()
        subprocess.run(["xdotool", "mousemove", "--window", str(window), "132", "465", "click",
                        "1"], check=True)
        clicked_after = time.monotonic()
        seen, times = 0, []
        while len(times) < TICKS and time.monotonic() - clicked < TICKS * INTERVAL + 10:
            with open(log, "rb") as f:
                lines = [l for l in f.read().decode().splitlines()
                         if l.startswith("GOIME_speechText")]
            now = time.monotonic()
            # The first reading is the welcome; each one after it is a tick.
            for _ in range(len(lines) - 1 - seen):
                times.append(now)
            seen = len(lines) - 1
            time.sleep(0.001)
    finally:
        close(screen, program, "Dorimbo")
        shutil.rmtree(going32, ignore_errors=True)

    errors = [(t - times[0] - k * INTERVAL) * 1000 for k, t in enumerate(times)]
    steps = [(b - a) * 1000 for a, b in zip(times, times[1:])]
    print(f"The beat under wine: {len(times)} ticks after a click on the count-up panel (ms)")
    print(f"{'tick':>4}{'since click':>13}{'off the grid':>14}{'since last':>12}"
          "   (since click: from the start of the xdotool call)")
    for k, t in enumerate(times):
        step = f"{steps[k - 1]:12.1f}" if k else f"{'':>12}"
        print(f"{k + 1:>4}{(t - clicked) * 1000:13.1f}{errors[k]:14.1f}{step}")
    print(f"first tick after the click: {(times[0] - clicked_after) * 1000:.1f} to "
          f"{(times[0] - clicked) * 1000:.1f} ms (the interval: 1500; the click is sent between)")
    print(f"off the grid: mean {statistics.mean(errors):.1f}, max |{max(map(abs, errors)):.1f}|, "
          f"after {len(times)} ticks {errors[-1]:.1f}")
    print(f"interval: mean {statistics.mean(steps):.1f}, stdev {statistics.stdev(steps):.1f}")


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    wine_run, lintuvo, bare, module = argv[1:]
    folder = tempfile.mkdtemp(prefix="lintuvo-wine-bench-")
    try:
        screen = Screen()
        startup(screen, wine_run, lintuvo, bare, folder)
        beat(screen, wine_run, lintuvo, module, folder)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main(sys.argv)
