#!/usr/bin/python3
"""The built program where its process meets what a broken machine or module does: standard error
a pipe nobody reads; a close signal while a message box is open; a voice module whose own thread
is stuck inside the loader when the window closes. Each time the window shows, and the close ends
the program with exit status 0.

The program runs on the X display in $DISPLAY, in a scratch folder with a fixture voice module,
whose log shows the calls.

Usage: ProcessFaultsTest.py LINTUVO LOGGING_MODULE THROWING_STOP_MODULE LOADER_STUCK_MODULE
           SEND_CLOSE_REQUEST
"""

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

PROGRAM = LOGGING = THROWING_STOP = LOADER_STUCK = CLOSER = None


def visible_windows(name, pid):
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                           "--name", f"^{name}$"], capture_output=True, text=True).stdout.split()


class ProcessFaultsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lintuvo-faults-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.log = VoiceLog(os.path.join(self.folder, "govcapi.log"))

    def start(self, module, stderr=subprocess.PIPE, env=None):
        shutil.copy(module, os.path.join(self.folder, "govcapi.dll"))
        program = subprocess.Popen([PROGRAM], cwd=self.folder, stdout=subprocess.DEVNULL,
                                   stderr=stderr, env=env)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        return program

    def wait_for_window(self, program, name="Dorimbo"):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            self.assertIsNone(program.poll(), "the program ended before showing its window")
            found = visible_windows(name, program.pid)
            if found:
                return found[0]
            time.sleep(0.05)
        self.fail(f"no window named {name} appeared")

    def assert_ends_with_0(self, program, limit=20):
        """Returns what the program wrote to standard error, when that is a pipe of ours."""
        try:
            _, err = program.communicate(timeout=limit)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        err = (err or b"").decode(errors="replace")
        self.assertEqual(program.returncode, 0, err)
        return err

    def test_standard_error_a_pipe_nobody_reads_does_not_end_it(self):
        reader, writer = os.pipe()
        os.close(reader)
        # Qt warns on standard error of a session without XDG_RUNTIME_DIR, before the window.
        env = {name: value for name, value in os.environ.items() if name != "XDG_RUNTIME_DIR"}
        program = self.start(LOGGING, stderr=writer, env=env)
        os.close(writer)
        window = self.wait_for_window(program)
        self.assertEqual(self.log.wait_spoken(1, 10)[0], WELCOME)
        subprocess.run([CLOSER, window], check=True, timeout=10)
        self.assert_ends_with_0(program)

    def test_a_close_signal_while_a_box_is_open_closes_the_box_and_the_program(self):
        # The module's stop throws: the welcome's stop shows a box, and so would the close's.
        program = self.start(THROWING_STOP)
        self.wait_for_window(program, "Lintuvo")
        program.send_signal(signal.SIGTERM)
        err = self.assert_ends_with_0(program)
        self.log.poll()
        # The close ran in full: the close query's stop, then the destruction's stop and unload.
        self.assertEqual(self.log.lines[-3:], ["GOIME_stopSpeech", "GOIME_stopSpeech", "unload"],
                         self.log.lines)
        # What the boxes would have said went to standard error.
        self.assertIn("GOIME_stopSpeech failed", err)

    def test_a_module_whose_thread_is_stuck_in_the_loader_is_left_loaded_at_the_close(self):
        shutil.copy(os.path.join(os.path.dirname(LOADER_STUCK), "libstuckplugin.so"),
                    self.folder)
        program = self.start(LOADER_STUCK)
        window = self.wait_for_window(program)
        # The welcome's reading started the module's thread, now inside dlopen for good.
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(self.folder, "stuckplugin.entered")):
            self.assertLess(time.monotonic(), deadline, "the plugin was never loaded")
            time.sleep(0.01)
        subprocess.run([CLOSER, window], check=True, timeout=10)
        self.assert_ends_with_0(program)
        self.log.poll()
        # The close query's stop and the destruction's stop ran; the unload was given up.
        self.assertEqual(self.log.lines[-2:], ["GOIME_stopSpeech", "GOIME_stopSpeech"],
                         self.log.lines)
        self.assertNotIn("unload", self.log.lines)


if __name__ == "__main__":
    PROGRAM, LOGGING, THROWING_STOP, LOADER_STUCK, CLOSER = sys.argv[1:6]
    unittest.main(argv=sys.argv[:1], verbosity=2)
