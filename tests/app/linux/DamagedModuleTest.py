#!/usr/bin/python3
"""The installed program (`cmake --install --prefix` into a scratch folder) with a damaged copy of
the stand-in voice module on its drive C: copies of full length whose end is zeros from several
places, whose hash table or dynamic section is broken, and modules whose load faults or loops.
The program always shows its window and closes with exit status 0. A copy that a fresh process
could not load, look up and unload is passed over, and the logging module in the current
directory speaks instead; one that loads is used.

Usage: DamagedModuleTest.py BUILD_DIR STAND_IN_MODULE LOGGING_VOICE_MODULE FAULTING_LOAD_MODULE
           LOOPING_LOAD_MODULE MAKE_DAMAGED_MODULE SEND_CLOSE_REQUEST   (on an X display)
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import WELCOME, VoiceLog  # noqa: E402

BUILD = STAND_IN = MODULE = FAULTING = LOOPING = MAKE_DAMAGED = CLOSER = None

# Python's own fresh process: loads the file, looks up both entries, calls them as the program
# first does (stop, speak of an empty text, stop), unloads it.
LOADS_IN_PYTHON = """
import ctypes, _ctypes, os, sys
m = ctypes.CDLL(sys.argv[1])
stop, speak = (getattr(m, name, None) for name in ("GOIME_stopSpeech", "GOIME_speechText"))
if stop and speak:
    stop(); speak(b""); stop()
_ctypes.dlclose(m._handle)
os._exit(0)
"""


def sanitizer_environment(module):
    """What Python needs to load a module built with the sanitizers: their libraries first."""
    out = subprocess.run(["ldd", module], capture_output=True, text=True, timeout=30).stdout
    # AddressSanitizer's must come first of all.
    libraries = [line.split("=>")[1].split("(")[0].strip() for name in ("libasan.so", "libubsan.so")
                 for line in out.splitlines() if "=>" in line and name in line]
    if not libraries:
        return None
    return dict(os.environ, LD_PRELOAD=":".join(libraries), ASAN_OPTIONS="detect_leaks=0")


def loads_in_a_fresh_process(module):
    try:
        return subprocess.run([sys.executable, "-c", LOADS_IN_PYTHON, module],
                              env=sanitizer_environment(STAND_IN), stderr=subprocess.DEVNULL,
                              timeout=10).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def children_of(pid):
    """The names of the processes whose parent is pid."""
    names = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                text = f.read()
        except OSError:
            continue
        name, rest = text[text.index("(") + 1:text.rindex(")")], text[text.rindex(")") + 2:]
        if int(rest.split()[1]) == pid:
            names.append(name)
    return names


class DamagedModuleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lintuvo-damaged-")
        prefix = os.path.join(cls.tmp, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        cls.program = os.path.join(prefix, "bin", "lintuvo")
        modules = glob.glob(os.path.join(prefix, "**", "lintuvo", "drive_c", "going32",
                                         "govcapi.dll"), recursive=True)
        assert len(modules) == 1, modules
        cls.installed = modules[0]
        cls.damaged = os.path.join(cls.tmp, "damaged")
        out = subprocess.run([MAKE_DAMAGED, STAND_IN, cls.damaged], check=True,
                             capture_output=True, text=True, timeout=60).stdout
        cls.copies = [tuple(line.split("\t", 1)) for line in out.splitlines()]
        assert len(cls.copies) > 10, cls.copies

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.cwd = tempfile.mkdtemp(prefix="cwd-", dir=self.tmp)
        shutil.copy(MODULE, os.path.join(self.cwd, "govcapi.dll"))
        self.log = VoiceLog(os.path.join(self.cwd, "govcapi.log"))

    def install(self, module):
        os.remove(self.installed)
        shutil.copy(module, self.installed)

    def start(self):
        program = subprocess.Popen([self.program], cwd=self.cwd, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        return program

    def wait_for_window(self, program):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if program.poll() is not None:
                self.fail("the program ended before showing its window, status "
                          f"{program.returncode}: " + program.communicate()[1].decode(errors="replace"))
            found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                    str(program.pid), "--name", "^Dorimbo$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.05)
        self.fail("no window named Dorimbo appeared")

    def close(self, program, window):
        subprocess.run([CLOSER, window], check=True, timeout=10)
        try:
            _, err = program.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))

    def run_with(self, module, refused):
        """Starts the program with `module` on drive C and closes it; `refused`: whether the
        logging module in the current directory is to speak instead."""
        self.install(module)
        for log in ("govcapi.log", "govcapi.probe.log"):
            if os.path.exists(os.path.join(self.cwd, log)):
                os.remove(os.path.join(self.cwd, log))
        self.log = VoiceLog(os.path.join(self.cwd, "govcapi.log"))
        program = self.start()
        window = self.wait_for_window(program)
        if refused:
            self.assertEqual(self.log.wait_spoken(1, 10)[0], WELCOME)
        else:
            time.sleep(0.5)
            self.assertFalse(os.path.exists(self.log.path), "the loadable copy was passed over")
        self.close(program, window)
        if refused:
            self.log.poll()
            self.assertEqual(self.log.lines[-2:], ["GOIME_stopSpeech", "unload"], self.log.lines)

    def test_each_damaged_copy_is_passed_over_or_used_and_the_window_closes_with_0(self):
        refused = 0
        for folder, what in self.copies:
            copy = os.path.join(folder, "govcapi.dll")
            expected = not loads_in_a_fresh_process(copy)
            refused += expected
            with self.subTest(damage=what, refused=expected):
                self.run_with(copy, expected)
        self.assertGreater(refused, 5, "too few copies that no loader survives")

    def test_a_module_whose_load_faults_or_loops_is_passed_over(self):
        for module in (FAULTING, LOOPING):
            with self.subTest(module=module):
                self.run_with(module, True)

    def test_a_signal_while_the_probe_runs_closes_the_program_once_it_is_up(self):
        self.install(LOOPING)
        program = self.start()
        deadline = time.monotonic() + 20
        while "lintuvo-probe" not in children_of(program.pid):
            self.assertIsNone(program.poll(), "the program ended before probing the module")
            self.assertLess(time.monotonic(), deadline, "no probe was started")
            time.sleep(0.005)
        program.send_signal(signal.SIGTERM)
        try:
            _, err = program.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        self.log.poll()
        # The looping module was passed over; the logging one spoke and was closed as ever.
        self.assertEqual(self.log.lines[-3:], ["GOIME_stopSpeech", "GOIME_stopSpeech", "unload"],
                         self.log.lines)
        self.assertEqual([text for text, _ in self.log.spoken()], [WELCOME])
        self.assertEqual(children_of(program.pid), [])


if __name__ == "__main__":
    (BUILD, STAND_IN, MODULE, FAULTING, LOOPING, MAKE_DAMAGED, CLOSER) = sys.argv[1:8]
    unittest.main(argv=sys.argv[:1], verbosity=2)
