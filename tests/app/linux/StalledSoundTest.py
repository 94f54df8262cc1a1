#!/usr/bin/python3
"""The built program with the real voice module, on sound outputs that stop taking samples.

ALSA's default device is a `file` device writing into a FIFO (the test's own configuration,
given by ALSA_CONFIG_PATH), whose reader misbehaves: there is none, it stops reading after a
while, it reads very slowly, or it goes away. In each the window counts on the beat (its number
is watched on the X display) and a close request ends the program at once with exit 0.

Usage: StalledSoundTest.py LINTUVO VOICE_MODULE SEND_CLOSE_REQUEST
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import INTERVAL, start_program, xdotool  # noqa: E402

PROGRAM = MODULE = CLOSER = None

COUNT_UP = (132, 465)
# Inside the big number, clear of the boxes below it.
NUMBER_AREA = "600x300+96+40"
# Bounds with room for a loaded machine: a frozen window never ticks and a hung close never
# ends, so several times the expected figures still tell them apart.
TICK_TOLERANCE = 0.5
CLOSE_LIMIT = 3.0

CONFIGURATION = """\
pcm.!default {{
    type file
    slave.pcm "discard"
    file "{fifo}"
    format "raw"
}}
pcm.discard {{
    type null
}}
"""


class Reader(threading.Thread):
    """Opens the FIFO for reading, reads `first` bytes, then `pace` bytes every `every` seconds
    (none: stops reading), or closes it (`close`); until told to end."""

    def __init__(self, fifo, first, pace=0, every=1.0, close=False):
        super().__init__(daemon=True)
        self.fifo, self.first, self.pace, self.every, self.close = fifo, first, pace, every, close
        self.done = threading.Event()
        self.read = 0
        self.fd = None

    def run(self):
        # Non-blocking, so that ending the test never waits for a writer that never came.
        self.fd = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        while self.read < self.first and not self.done.wait(0.01):
            self.take(self.first - self.read)
        if self.close:
            os.close(self.fd)
            self.fd = None
            return
        while not self.done.wait(self.every):
            if self.pace:
                self.take(self.pace)

    def take(self, count):
        try:
            self.read += len(os.read(self.fd, count))
        except BlockingIOError:
            pass

    def end(self):
        self.done.set()
        self.join(10)
        if self.fd is not None:
            os.close(self.fd)


class StalledSoundTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-stalled-")
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.copy(MODULE, os.path.join(self.folder, "govcapi.dll"))
        self.fifo = os.path.join(self.folder, "sound.fifo")
        os.mkfifo(self.fifo)
        self.configuration = os.path.join(self.folder, "asound.conf")
        with open(self.configuration, "w") as f:
            f.write(CONFIGURATION.format(fifo=self.fifo))

    def start(self):
        env = dict(os.environ, ALSA_CONFIG_PATH=self.configuration)
        return start_program(self, PROGRAM, self.folder, env)

    def number(self, window):
        """A digest of the pixels of the window's number."""
        pixels = subprocess.run(["import", "-window", window, "-crop", NUMBER_AREA, "-depth", "8",
                                 "rgb:-"], check=True, capture_output=True, timeout=10).stdout
        return hashlib.sha1(pixels).digest()

    def ticks(self, window, count, limit):
        """When the number changed, the first `count` times within `limit` seconds."""
        times = []
        shown = self.number(window)
        deadline = time.monotonic() + limit
        while len(times) < count and time.monotonic() < deadline:
            time.sleep(0.03)
            now = self.number(window)
            if now != shown:
                times.append(time.monotonic())
                shown = now
        return times

    def counts_and_closes(self, reader=None):
        if reader is not None:
            reader.start()
            self.addCleanup(reader.end)
        program, window = self.start()
        # The welcome sentence goes to the output first, long enough to fill the FIFO.
        time.sleep(1.0)
        self.assertIsNone(program.poll(), program.poll() is None or program.communicate())
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        ticks = self.ticks(window, 4, 4 * INTERVAL + 6)
        self.assertEqual(len(ticks), 4, "the window stopped counting")
        for earlier, later in zip(ticks, ticks[1:]):
            self.assertAlmostEqual(later - earlier, INTERVAL, delta=TICK_TOLERANCE, msg=ticks)

        asked = time.monotonic()
        subprocess.run([CLOSER, window], check=True, timeout=10)
        try:
            _, err = program.communicate(timeout=CLOSE_LIMIT)
        except subprocess.TimeoutExpired:
            self.fail(f"the program did not end within {CLOSE_LIMIT} s of the close request")
        self.assertLess(time.monotonic() - asked, CLOSE_LIMIT)
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        return reader

    def test_a_fifo_nobody_reads(self):
        self.counts_and_closes()

    def test_a_reader_that_stops_reading(self):
        reader = self.counts_and_closes(Reader(self.fifo, first=16384))
        self.assertEqual(reader.read, 16384)

    def test_a_reader_that_reads_very_slowly(self):
        # A seven hundredth of the sound's pace: once the FIFO is full, each write of the
        # device's waits for many seconds.
        reader = self.counts_and_closes(Reader(self.fifo, first=4096, pace=64, every=1.0))
        self.assertGreaterEqual(reader.read, 4096)

    def test_a_reader_that_goes_away(self):
        self.counts_and_closes(Reader(self.fifo, first=16384, close=True))


if __name__ == "__main__":
    PROGRAM, MODULE, CLOSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
