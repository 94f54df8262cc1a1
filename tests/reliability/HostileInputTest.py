#!/usr/bin/python3
"""What a child can put into the two boxes of the built program, typed and pasted from outside.

The program runs on the X display in $DISPLAY, in a scratch folder holding the logging fixture
voice module. A box's text is read back the way a user could: select all, copy, and read the
clipboard. What the counter got shows in the voice log once the count moves.

Usage: HostileInputTest.py LINTUVO LOGGING_VOICE_MODULE SEND_CLOSE_REQUEST
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = MODULE = CLOSER = None

# Centres of the window's parts, in client coordinates.
COUNT_UP, PAUSE = (132, 465), (396, 465)
START_BOX, STEP_BOX = (134, 363), (750, 363)
NOTHING = "\u2063nothing-copied\u2063"  # left in the clipboard when a box is empty


def str_to_int_def(data):
    """The numbers the boxes accept (spaces, sign, decimal; or spaces, prefix, hex), else 0."""
    m = re.fullmatch(rb" *(\$|x|X|0x|0X)([0-9a-fA-F]+)", data)
    if m:
        v = int(m.group(2), 16)
        return 0 if v > 0xFFFFFFFF else (v - (1 << 32) if v >= 1 << 31 else v)
    m = re.fullmatch(rb" *([+-]?[0-9]+)", data)
    if m:
        v = int(m.group(1))
        return v if -(1 << 31) <= v < 1 << 31 else 0
    return 0


def reading(n):
    """What the voice is given for a number from 0 to 100."""
    ten, hundred = "十".encode("cp950"), "百".encode("cp950")
    if n >= 100:
        return str(n // 100).encode() + hundred
    if n < 10:
        return str(n).encode()
    tens, ones = divmod(n, 10)
    return (b"" if tens == 1 else str(tens).encode()) + ten + (str(ones).encode() if ones else b"")


def run(*args, **kwargs):
    return subprocess.run(list(map(str, args)), check=True, capture_output=True, timeout=20,
                          **kwargs).stdout


class HostileInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="lintuvo-hostile-")
        shutil.copy(MODULE, os.path.join(cls.folder, "govcapi.dll"))
        cls.log_path = os.path.join(cls.folder, "govcapi.log")
        cls.program = subprocess.Popen([PROGRAM], cwd=cls.folder, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        cls.window = None
        while time.monotonic() < deadline and cls.program.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dorimbo$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                cls.window = found[0]
                break
            time.sleep(0.05)
        if cls.window is None:
            cls.program.kill()
            _, err = cls.program.communicate()
            shutil.rmtree(cls.folder)
            raise AssertionError("no window named Dorimbo appeared: " + err.decode(errors="replace"))
        cls.step = 1

    @classmethod
    def tearDownClass(cls):
        # After all that, a close request still ends the program cleanly.
        problem = None
        if cls.program.poll() is None:
            subprocess.run([CLOSER, cls.window], timeout=10)
            try:
                _, err = cls.program.communicate(timeout=10)
                if cls.program.returncode != 0:
                    problem = f"exit code {cls.program.returncode}: {err.decode(errors='replace')}"
            except subprocess.TimeoutExpired:
                cls.program.kill()
                cls.program.communicate()
                problem = "the program did not end after the close request"
        else:
            problem = "the program had ended before the close request"
        shutil.rmtree(cls.folder)
        if problem:
            raise AssertionError(problem)

    def setUp(self):
        self.assertIsNone(self.program.poll(), "the program has ended")

    def tearDown(self):
        self.assertIsNone(self.program.poll(), "the program ended during the test")

    # --- acting as a user ---------------------------------------------------------------------

    def xdotool(self, *args):
        run("xdotool", *args)

    def click(self, point):
        self.xdotool("mousemove", "--window", self.window, *point, "click", "1")

    def key(self, *keys):
        self.xdotool("key", "--window", self.window, "--delay", 10, *keys)

    def type(self, text):
        # Through the XTEST extension, as a keyboard would: keys sent to a window directly lose
        # the characters that xdotool has to map to a spare key first. Those need a slow hand,
        # so that the program reads each key before the spare key is mapped to the next one.
        self.xdotool("type", "--delay", 5 if text.isascii() else 250, "--", text)

    def set_clipboard(self, text):
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(),
                       check=True, timeout=10)

    def clear(self, box):
        self.click(box)
        self.key("ctrl+a", "BackSpace")

    def box_text(self, box):
        """The box's text in code page 950, as copied to the clipboard by a user."""
        self.set_clipboard(NOTHING)
        self.click(box)
        self.key("ctrl+a", "ctrl+c")
        for _ in range(50):
            text = run("xclip", "-selection", "clipboard", "-o").decode()
            if text != NOTHING:
                return text.encode("cp950")
            time.sleep(0.02)
        return b""

    # --- what the program said ----------------------------------------------------------------

    def spoken(self):
        try:
            with open(self.log_path, "rb") as f:
                lines = f.read().decode("ascii").splitlines()
        except FileNotFoundError:
            return []
        return [bytes.fromhex(line.split(" ", 1)[1])[:-1] for line in lines
                if line.startswith("GOIME_speechText ")]

    def next_reading(self):
        """Counts up for one tick and returns what was read aloud; pauses again."""
        before = len(self.spoken())
        self.click(COUNT_UP)
        # Some seven intervals: a tick comes after one, a loaded machine may make it late.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and len(self.spoken()) <= before:
            time.sleep(0.02)
        self.click(PAUSE)
        said = self.spoken()
        self.assertGreater(len(said), before, "no tick within 10 s of counting up")
        return said[before]

    # --- checks -------------------------------------------------------------------------------

    def check_box(self, box, typed=None):
        """The box holds at most 3 bytes of code page 950, and what `typed` (if given) became."""
        held = self.box_text(box)
        self.assertLessEqual(len(held), 3, held)
        if typed is not None:
            fitting = b""
            for ch in typed:
                try:
                    data = ch.encode("cp950")
                except UnicodeEncodeError:
                    continue  # refused, never turned into "?"
                if len(fitting) + len(data) <= 3:
                    fitting += data
            self.assertEqual(held, fitting, f"typed {typed!r}")
        return held

    def enter_start(self):
        """Enter in the start box: it shows the clamped start, and counting lands on it."""
        held = self.check_box(START_BOX)
        self.key("Return")
        start = min(max(str_to_int_def(held), 0), 100)
        self.assertEqual(self.box_text(START_BOX), str(start).encode(), f"after Enter on {held!r}")
        self.assertEqual(self.next_reading(), reading(start), f"first tick after {held!r}")

    def enter_step(self):
        """Enter in the step box: it shows the clamped step."""
        held = self.check_box(STEP_BOX)
        self.key("Return")
        step = min(max(str_to_int_def(held), 1), 50)
        self.assertEqual(self.box_text(STEP_BOX), str(step).encode(), f"after Enter on {held!r}")
        HostileInputTest.step = step

    # --- the cases ----------------------------------------------------------------------------

    def test_typed_digits_stop_at_three(self):
        self.clear(START_BOX)
        typed = "98765432109876543210" * 10
        self.type(typed)
        self.check_box(START_BOX, typed)
        self.enter_start()

    def test_long_paste_is_cut_or_refused(self):
        self.clear(STEP_BOX)
        self.set_clipboard("4" * 5000)
        self.click(STEP_BOX)
        self.key("ctrl+v")
        self.enter_step()
        self.clear(START_BOX)
        self.set_clipboard("12" + "\u5341" * 3000)
        self.click(START_BOX)
        self.key("ctrl+v")
        self.enter_start()

    def test_chinese_characters(self):
        self.clear(START_BOX)
        typed = "\u5341\u4e94"  # 十五: two bytes each, so only the first fits
        self.type(typed)
        self.check_box(START_BOX, typed)
        self.enter_start()
        self.clear(STEP_BOX)
        typed = "5\u767e"  # 5百: exactly three bytes
        self.type(typed)
        self.check_box(STEP_BOX, typed)
        self.enter_step()

    def test_characters_outside_the_code_page_are_refused(self):
        self.clear(START_BOX)
        # 😀 한 ā 十 ก 3: 十 shows that characters other than ASCII do arrive this way.
        typed = "\U0001F600\ud55c\u0101\u5341\u0e013"
        self.type(typed)
        self.check_box(START_BOX, typed)  # 十3: nothing became "?"
        self.enter_start()
        self.clear(STEP_BOX)
        self.set_clipboard("\U0001F600\u0101")
        self.click(STEP_BOX)
        self.key("ctrl+v")
        self.assertNotIn(b"?", self.check_box(STEP_BOX))
        self.enter_step()

    def test_control_characters(self):
        self.clear(START_BOX)
        self.set_clipboard("\x01\t8\x07\x1b\x7f")
        self.click(START_BOX)
        self.key("ctrl+v")
        self.enter_start()
        self.clear(START_BOX)
        self.type("6")
        self.key("Tab", "Escape", "ctrl+z", "ctrl+y", "Delete", "Home", "BackSpace", "End")
        self.enter_start()

    def test_repeated_enter(self):
        self.clear(STEP_BOX)
        self.type("77")
        self.click(STEP_BOX)
        self.key(*["Return"] * 40)
        self.assertEqual(self.box_text(STEP_BOX), b"50")
        HostileInputTest.step = 50
        self.clear(START_BOX)
        self.type("-20")
        self.click(START_BOX)
        self.key(*["Return"] * 40)
        self.assertEqual(self.box_text(START_BOX), b"0")
        self.assertEqual(self.next_reading(), reading(0))


if __name__ == "__main__":
    PROGRAM, MODULE, CLOSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
