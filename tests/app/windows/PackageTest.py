#!/usr/bin/python3
"""The zip for Windows users, and the program and voice module in it, checked as a user's system
would see them.

Usage: PackageTest.py ZIP LICENSE
"""

import os
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "fixtures", "windows"))
import pe_file  # noqa: E402

ZIP = LICENSE = None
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

    def pe(self, name):
        """The headers, sections, imports and exports of a file in the zip."""
        return pe_file.PeFile(self.zip.read(name))

    def assert_needs_only_system_dlls(self, pe):
        dlls = {name.lower() for name in pe.imports()}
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
        program = self.pe("Lintuvo/Lintuvo.exe")
        self.assertEqual(program.machine, pe_file.MACHINE_I386)
        self.assertEqual(program.magic, pe_file.PE32)
        self.assertEqual(program.subsystem, pe_file.SUBSYSTEM_WINDOWS_GUI)
        self.assertFalse(program.is_dll())
        self.assertIn("user32.dll", self.assert_needs_only_system_dlls(program))
        self.assertIn(".text", program.section_names())
        self.assertNotIn(".debug_info", program.section_names(),
                         "the zipped program is not stripped")

    def test_voice_module_is_a_32_bit_dll_with_the_two_undecorated_entries(self):
        module = self.pe("Lintuvo/govcapi.dll")
        self.assertEqual(module.machine, pe_file.MACHINE_I386)
        self.assertEqual(module.magic, pe_file.PE32)
        self.assertTrue(module.is_dll(), "not a DLL")
        self.assertEqual(sorted(module.exports()), ["GOIME_speechText", "GOIME_stopSpeech"])
        self.assert_needs_only_system_dlls(module)
        self.assertNotIn(".debug_info", module.section_names(), "the zipped module is not stripped")


if __name__ == "__main__":
    ZIP, LICENSE = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
