#!/usr/bin/python3
"""The zip for Windows users, and the program in it, checked as a user's system would see them.

Usage: PackageTest.py ZIP OBJDUMP
"""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP = OBJDUMP = None
# What every Windows has; nothing else may be needed.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "imm32.dll", "comctl32.dll",
               "msvcrt.dll", "advapi32.dll", "shell32.dll", "version.dll"}


class PackageTest(unittest.TestCase):
    def setUp(self):
        self.zip = zipfile.ZipFile(ZIP)
        self.addCleanup(self.zip.close)

    def test_holds_the_program_and_the_read_me_only(self):
        self.assertEqual(sorted(self.zip.namelist()), ["Lintuvo.exe", "README.txt"])
        self.assertIsNone(self.zip.testzip())

    def test_read_me_is_utf8_with_a_byte_order_mark_and_crlf_lines(self):
        data = self.zip.read("README.txt")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        text = data[3:].decode("utf-8")
        self.assertNotIn("\n", text.replace("\r\n", ""), "a line ends without CR")
        self.assertIn("自然輸入法", text)
        self.assertIn("Ctrl-Space", text)
        self.assertIn("C:\\going32\\govcapi.dll", text)
        self.assertIn("[English]", text)
        self.assertIn("【中文】", text)

    def test_program_is_a_32_bit_gui_executable_needing_only_system_dlls(self):
        with tempfile.TemporaryDirectory() as folder:
            self.zip.extract("Lintuvo.exe", folder)
            dump = subprocess.run([OBJDUMP, "-p", os.path.join(folder, "Lintuvo.exe")],
                                  check=True, capture_output=True, text=True).stdout
        self.assertIn("file format pei-i386", dump)
        self.assertIn("Magic\t\t\t010b\t(PE32)", dump)
        self.assertIn("(Windows GUI)", dump)
        dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
                if "DLL Name:" in line}
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, SYSTEM_DLLS)
        self.assertIn("user32.dll", dlls)
        self.assertNotIn(".debug_info", dump, "the zipped program is not stripped")


if __name__ == "__main__":
    ZIP, OBJDUMP = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
