#!/usr/bin/python3
"""The zip for Windows users, and the program and voice module in it, checked as a user's system
would see them.

Usage: PackageTest.py ZIP OBJDUMP LICENSE
"""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP = OBJDUMP = LICENSE = None
# What every Windows has; nothing else may be needed.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "imm32.dll", "comctl32.dll",
               "msvcrt.dll", "advapi32.dll", "shell32.dll", "version.dll", "ole32.dll",
               "oleaut32.dll"}


def windows_text(data):
    """The text of a file written for Windows editors: UTF-8 after a byte order mark, CRLF lines."""
    assert data.startswith(b"\xef\xbb\xbf"), "no byte order mark"
    text = data[3:].decode("utf-8")
    assert "\n" not in text.replace("\r\n", ""), "a line ends without CR"
    return text.replace("\r\n", "\n")


class PackageTest(unittest.TestCase):
    def setUp(self):
        self.zip = zipfile.ZipFile(ZIP)
        self.addCleanup(self.zip.close)

    def dump(self, name):
        """objdump's view of the headers and imports of a file in the zip."""
        with tempfile.TemporaryDirectory() as folder:
            path = self.zip.extract(name, folder)
            return subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True,
                                  text=True).stdout

    def assert_needs_only_system_dlls(self, dump):
        dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
                if "DLL Name:" in line}
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, SYSTEM_DLLS)
        return dlls

    def test_holds_one_folder_with_the_program_its_voice_module_read_me_and_licence(self):
        self.assertEqual(sorted(self.zip.namelist()),
                         ["Lintuvo/", "Lintuvo/LICENSE.txt", "Lintuvo/Lintuvo.exe",
                          "Lintuvo/README.txt", "Lintuvo/govcapi.dll"])
        self.assertIsNone(self.zip.testzip())

    def test_read_me_is_utf8_with_a_byte_order_mark_and_crlf_lines(self):
        text = windows_text(self.zip.read("Lintuvo/README.txt"))
        for words in ["【中文】", "[English]", "自然輸入法", "Ctrl-Space", "C:\\going32\\govcapi.dll",
                      "Lintuvo.exe", "govcapi.dll", "中文（台灣）", "Chinese (Taiwan)",
                      "Settings > Time & language > Speech", "中文字型", "Chinese font",
                      "GPL-3.0-or-later", "LICENSE.txt"]:
            self.assertIn(words, text)

    def test_licence_is_the_projects_licence_with_crlf_lines(self):
        with open(LICENSE, encoding="utf-8") as f:
            licence = f.read()
        self.assertIn("GNU GENERAL PUBLIC LICENSE", licence)
        self.assertEqual(windows_text(self.zip.read("Lintuvo/LICENSE.txt")), licence)

    def test_program_is_a_32_bit_gui_executable_needing_only_system_dlls(self):
        dump = self.dump("Lintuvo/Lintuvo.exe")
        self.assertIn("file format pei-i386", dump)
        self.assertIn("Magic\t\t\t010b\t(PE32)", dump)
        self.assertIn("(Windows GUI)", dump)
        self.assertIn("user32.dll", self.assert_needs_only_system_dlls(dump))
        self.assertNotIn(".debug_info", dump, "the zipped program is not stripped")

    def test_voice_module_is_a_32_bit_dll_with_the_two_undecorated_entries(self):
        dump = self.dump("Lintuvo/govcapi.dll")
        self.assertIn("file format pei-i386", dump)
        self.assertIn("Magic\t\t\t010b\t(PE32)", dump)
        characteristics = next(line for line in dump.splitlines()
                               if line.startswith("Characteristics"))
        self.assertTrue(int(characteristics.split()[1], 16) & 0x2000, "not a DLL")
        exports = dump[dump.index("[Ordinal/Name Pointer] Table"):].split("\n\n", 1)[0]
        names = sorted(line.split("]", 1)[1].strip() for line in exports.splitlines()[1:])
        self.assertEqual(names, ["GOIME_speechText", "GOIME_stopSpeech"])
        self.assert_needs_only_system_dlls(dump)
        self.assertNotIn(".debug_info", dump, "the zipped module is not stripped")


if __name__ == "__main__":
    ZIP, OBJDUMP, LICENSE = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
