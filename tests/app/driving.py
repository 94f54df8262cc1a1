"""What the end-to-end tests of the built program share: the voice module's log as it grows,
the readings the program hands the voice, the room their time checks leave, xdotool, and the
Linux program started with its window waited for."""

import subprocess
import time

WELCOME = "歡迎使用『Vorkasi』提供的『Seframi』數字教學".encode("cp950")
TEN = "十".encode("cp950")
INTERVAL = 1.5
# How far from its beat a tick may be seen: the test sees a tick when it next reads the log, late
# by however long a loaded machine kept it from running. Some ten times what an idle machine
# shows, and still far from a tick at once or one a whole interval late.
BEAT_SLACK = INTERVAL / 3
# How long to wait for a tick before failing: several intervals.
TICK_PATIENCE = 10


def reading(n):
    """What the voice is given for a number from 0 to 99 (the tests here stay in that range)."""
    if n < 10:
        return str(n).encode()
    tens, ones = divmod(n, 10)
    return (b"" if tens == 1 else str(tens).encode()) + TEN + (str(ones).encode() if ones else b"")


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True, timeout=10).stdout


def start_program(test, program, cwd, env=None, wait_for_window=True):
    """Starts the program in cwd, killed at the test's cleanup if still running; waits for its
    window named Dorimbo unless told not to. Returns (process, window id or None). The window is
    the one this process shows: by name alone, another program on the same display (a run side
    by side, one still ending) could be given, and a close request sent there would close it."""
    process = subprocess.Popen([program], cwd=cwd, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    test.addCleanup(lambda: process.poll() is None and process.kill())
    if not wait_for_window:
        return process, None
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        test.assertIsNone(process.poll(), "the program ended before showing its window")
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible",
                                "--pid", str(process.pid), "--name", "^Dorimbo$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return process, found[0]
        time.sleep(0.05)
    test.fail("no window named Dorimbo appeared")


class VoiceLog:
    """The fixture's govcapi.log, read as it grows; remembers when each speak entry appeared."""

    def __init__(self, path):
        self.path, self.lines, self.times = path, [], []

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                lines = f.read().decode("ascii").splitlines()
        except FileNotFoundError:
            return
        now = time.monotonic()
        self.times += [now] * (len(lines) - len(self.lines))
        self.lines = lines

    def spoken(self):
        """(bytes without the NUL, time first seen) of every GOIME_speechText call so far."""
        out = []
        for line, seen in zip(self.lines, self.times):
            if line.startswith("GOIME_speechText "):
                data = bytes.fromhex(line.split(" ", 1)[1])
                assert data.endswith(b"\0"), line
                out.append((data[:-1], seen))
        return out

    def wait_spoken(self, count, limit):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self.poll()
            if len(self.spoken()) >= count:
                return self.spoken()[count - 1]
            time.sleep(0.01)
        raise AssertionError(f"only {len(self.spoken())} texts spoken, waited for {count}: "
                             f"{self.lines}")
