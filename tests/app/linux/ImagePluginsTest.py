"""The built program starts without loading any image format plugin: its icon is PNG, which Qt
reads itself, and a reader asked to guess the format would load every plugin installed to ask it.
Run on Qt's offscreen platform, with Qt's plugin log and the process's own memory map as witnesses.

Usage: ImagePluginsTest.py LINTUVO LOGGING_VOICE_MODULE"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM, LOGGING_VOICE = sys.argv[1:3]


class ImagePluginsTest(unittest.TestCase):
    def test_start_up_loads_no_image_plugin(self):
        folder = tempfile.mkdtemp(prefix="lintuvo-plugins-")
        self.addCleanup(shutil.rmtree, folder)
        shutil.copy(LOGGING_VOICE, os.path.join(folder, "govcapi.dll"))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_DEBUG_PLUGINS="1")
        with open(os.path.join(folder, "stderr.txt"), "wb") as stderr:
            program = subprocess.Popen([PROGRAM], cwd=folder, env=env,
                                       stdout=subprocess.DEVNULL, stderr=stderr)
        self.addCleanup(lambda: program.poll() is None and program.kill())

        # The welcome is spoken when the window shows: by then the icon is set and painted.
        log = os.path.join(folder, "govcapi.log")
        deadline = time.monotonic() + 20
        while not (os.path.exists(log) and "GOIME_speechText" in open(log).read()):
            self.assertIsNone(program.poll(), "the program ended before showing its window")
            self.assertLess(time.monotonic(), deadline, "the window never showed")
            time.sleep(0.05)
        with open(f"/proc/{program.pid}/maps") as maps:
            mapped = {line.split()[-1] for line in maps if "/plugins/" in line}
        program.terminate()
        program.wait(10)

        with open(os.path.join(folder, "stderr.txt"), errors="replace") as f:
            loaded = [line for line in f if "loaded library" in line]
        # The witnesses work: the platform plugin shows in both.
        self.assertTrue(any("libqoffscreen" in line for line in loaded), loaded)
        self.assertTrue(any("libqoffscreen" in path for path in mapped), mapped)
        self.assertEqual([line for line in loaded if "/imageformats/" in line], [])
        self.assertEqual([path for path in mapped if "/imageformats/" in path], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
