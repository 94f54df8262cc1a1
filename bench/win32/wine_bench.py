#!/usr/bin/python3
"""Lintuvo.exe under wine on the X display in $DISPLAY, measured from outside, printing tables.

1. Start-up: from starting the program to the whole window painted (the form's colour, each
   panel's colour and the boxes' white at their places, all at once on screen), and the peak
   memory (VmHWM) of the program's process once painted, for Lintuvo.exe and a bare Win32 window
   in turn, in the same wine prefix and the same run; the first, cold start of each is shown
   apart. As on a desktop, wine's server and desktop process stay up between the runs. With
   --manifest-bare, the bare window built with Lintuvo.exe's manifest runs in each round too:
   what the manifest alone (the themed common controls, the DPI awareness) costs.
2. The beat: the logging fixture voice module at C:\\going32\\govcapi.dll logs every reading; after
   a click on the count-up panel through XTEST, the time each of 64 ticks is seen in the log
   (polled every millisecond) against the 1.5 s grid from the X server's stamp of the click, and
   against the grid the first tick lays.

Everything the runs write (the wine prefix, the voice module and its log, the programs' current
folder) lies in a temporary folder, removed at the end; the build tree is only read.

Usage: wine_bench.py WINE_RUN LINTUVO_EXE BARE_WINDOW_EXE LOGGING_VOICE_MODULE
                     [--startup-only | --beat-only] [--manifest-bare BARE_WINDOW_WITH_MANIFEST_EXE]
"""

import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "app"))
import server_click  # noqa: E402  (the tests' click, stamped by the X server)

RUNS = 10
TICKS = 64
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


# Client points and the colour each shows once the window is painted: Lintuvo's form (top left
# and beside the step box), its three panels above their captions and its two boxes' insides;
# the bare window's one colour at the same places.
FORM, PAUSE, COUNT_UP, COUNT_DOWN, BOX = 0xDADAFF, 0xAAAAFF, 0xFFE8D0, 0xD0FFAC, 0xFFFFFF
LINTUVO_POINTS = {(5, 5): FORM, (620, 340): FORM, (132, 400): COUNT_UP, (396, 400): PAUSE,
                  (660, 400): COUNT_DOWN, (150, 358): BOX, (766, 358): BOX}
BARE_POINTS = {point: PAUSE for point in LINTUVO_POINTS}


def client_origin(name, limit=60):
    """Where the window's client area lies on the screen (no window manager: the X window)."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        window = find_window(name)
        if window:
            info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True,
                                  text=True).stdout
            values = dict(line.strip().split(":", 1) for line in info.splitlines()
                          if ":" in line)
            return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]))
        time.sleep(0.05)
    raise RuntimeError(f"{name}: no window within {limit} s")


def peak_memory_kib(exe):
    """VmHWM of the process that runs `exe` under wine, in KiB."""
    base = os.path.basename(exe).lower()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
            if not any(os.path.basename(a.decode(errors="replace").replace("\\", "/")).lower()
                       == base for a in args[:2]):
                continue
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            continue
    return 0


def whole_window(screen, wine_run, exe, name, points, origin, folder):
    """Seconds from the start until every point shows its colour, and the peak memory then."""
    start = time.monotonic()
    program = subprocess.Popen([wine_run, exe], cwd=folder, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        if origin is None:  # the cold start finds where the window opens
            origin = client_origin(name)
        spots = [(origin[0] + x, origin[1] + y, colour) for (x, y), colour in points.items()]
        while time.monotonic() - start < 60:
            if all(screen.pixel(x, y) == colour for x, y, colour in spots):
                seconds = time.monotonic() - start
                time.sleep(0.3)  # what it holds once it has settled
                return seconds, peak_memory_kib(exe), origin
            time.sleep(0.002)
        raise RuntimeError(f"{name}: not wholly painted within 60 s")
    finally:
        close(screen, program, name)
        time.sleep(0.3)


def startup(screen, wine_run, lintuvo, bare, manifest_bare, folder):
    cold, warm, memory, origins = {}, {}, {}, {}
    programs = [("Lintuvo.exe", lintuvo, "Dorimbo", LINTUVO_POINTS),
                ("BareWindow.exe", bare, "BareWindow", BARE_POINTS)]
    if manifest_bare:
        # The bare window titles itself by its file name.
        name = os.path.splitext(os.path.basename(manifest_bare))[0]
        programs.append((name + ".exe", manifest_bare, name, BARE_POINTS))
    for run in range(RUNS + 1):
        for label, exe, name, points in programs:
            seconds, kib, origins[label] = whole_window(screen, wine_run, exe, name, points,
                                                        origins.get(label), folder)
            if run == 0:
                cold[label] = seconds
            else:
                warm.setdefault(label, []).append(seconds)
                memory.setdefault(label, []).append(kib)
    print(f"Start-up to the whole window painted under wine ({RUNS} warm runs each, alternating;"
          " peak memory: VmHWM once painted)")
    width = max(len(label) for label in warm) + 2
    print(f"{'program':<{width}}{'cold ms':>8}{'min':>8}{'median':>8}{'max':>8}{'peak MiB':>10}")
    for label in warm:
        w = warm[label]
        print(f"{label:<{width}}{cold[label] * 1000:8.0f}{min(w) * 1000:8.0f}"
              f"{statistics.median(w) * 1000:8.0f}{max(w) * 1000:8.0f}"
              f"{statistics.median(memory[label]) / 1024:10.1f}")
    ratio = statistics.median(warm["Lintuvo.exe"]) / statistics.median(warm["BareWindow.exe"])
    peak = statistics.median(memory["Lintuvo.exe"]) / max(statistics.median(
        memory["BareWindow.exe"]), 1)
    print(f"Lintuvo.exe / bare window, medians: time {ratio:.2f}, peak memory {peak:.2f}")
    # Each Lintuvo run beside the bare window's run of the same round, which met the same load.
    per_run = [a / b for a, b in zip(warm["Lintuvo.exe"], warm["BareWindow.exe"])]
    print(f"Lintuvo.exe / bare window, run by run: time median {statistics.median(per_run):.2f}"
          f" (min {min(per_run):.2f}, max {max(per_run):.2f})")
    if manifest_bare:
        label = programs[2][0]
        per_run = [a / b for a, b in zip(warm[label], warm["BareWindow.exe"])]
        extra = [(a - b) * 1000 for a, b in zip(warm[label], warm["BareWindow.exe"])]
        peak = statistics.median(memory[label]) / max(statistics.median(
            memory["BareWindow.exe"]), 1)
        print(f"{label} / bare window, run by run: time median {statistics.median(per_run):.2f}"
              f" ({statistics.median(extra):+.0f} ms), peak memory {peak:.2f}")
    print()


def beat(screen, wine_run, lintuvo, module, folder, prefix):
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
        clicked = server_click.click(window, 132, 465)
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

    late = [(t - clicked - (k + 1) * INTERVAL) * 1000 for k, t in enumerate(times)]
    errors = [(t - times[0] - k * INTERVAL) * 1000 for k, t in enumerate(times)]
    steps = [(b - a) * 1000 for a, b in zip(times, times[1:])]
    print(f"The beat under wine: {len(times)} ticks after a click on the count-up panel (ms)")
    print(f"{'tick':>4}{'since click':>13}{'late':>10}{'off the first':>15}{'since last':>12}")
    for k, t in enumerate(times):
        step = f"{steps[k - 1]:12.1f}" if k else f"{'':>12}"
        print(f"{k + 1:>4}{(t - clicked) * 1000:13.1f}{late[k]:10.1f}{errors[k]:15.1f}{step}")
    print(f"lateness vs the click's grid: median {percentile(late, 50):.1f}, "
          f"p99 {percentile(late, 99):.1f}, max {max(late):.1f}, earliest {min(late):+.1f}")
    print(f"drift (least squares): {slope(late) * 1000:+.1f} us per tick")
    print(f"off the first tick's grid: mean {statistics.mean(errors):.1f}, "
          f"max |{max(map(abs, errors)):.1f}|, after {len(times)} ticks {errors[-1]:.1f}")
    print(f"interval: mean {statistics.mean(steps):.1f}, stdev {statistics.stdev(steps):.1f}")


def percentile(values, p):
    """Nearest rank, as the Linux window benchmark's."""
    ordered = sorted(values)
    rank = max(1, min(len(ordered), -(-len(ordered) * p // 100)))
    return ordered[int(rank) - 1]


def slope(values):
    """Least-squares slope of the values over their ticks 1, 2, ..."""
    ticks = range(1, len(values) + 1)
    mean_k, mean_v = statistics.mean(ticks), statistics.mean(values)
    return (sum((k - mean_k) * (v - mean_v) for k, v in zip(ticks, values)) /
            sum((k - mean_k) ** 2 for k in ticks))


def main(argv):
    args = [a for a in argv[1:] if a not in ("--startup-only", "--beat-only")]
    manifest_bare = None
    if "--manifest-bare" in args:
        at = args.index("--manifest-bare")
        if at + 1 >= len(args):
            sys.exit(__doc__)
        manifest_bare = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if len(args) != 4:
        sys.exit(__doc__)
    wine_run, lintuvo, bare, module = map(os.path.abspath, args)
    folder = tempfile.mkdtemp(prefix="lintuvo-wine-bench-")
    prefix = os.path.join(folder, "wineprefix")
    current = os.path.join(folder, "current")
    os.makedirs(current)
    os.environ["LINTUVO_WINEPREFIX"] = prefix
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    try:
        subprocess.run([os.path.join(os.path.dirname(wine_run), "wine-prefix"), prefix],
                       check=True, capture_output=True, timeout=300)
        # A server that stays, with the desktop process it starts at the first window, as on a
        # desktop where wine runs already: each start-up pays for the program alone.
        subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=60)
        screen = Screen()
        if "--beat-only" not in argv:
            startup(screen, wine_run, lintuvo, bare, manifest_bare, current)
        if "--startup-only" not in argv:
            beat(screen, wine_run, lintuvo, module, current, prefix)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=60)
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
