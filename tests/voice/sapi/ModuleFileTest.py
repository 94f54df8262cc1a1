#!/usr/bin/python3
"""The built govcapi.dll as a file: a 32-bit DLL that exports exactly the two entries, under
their undecorated names, and imports nothing but Windows' own DLLs (its runtime is linked in).

Usage: ModuleFileTest.py OBJDUMP MODULE
"""

import re
import subprocess
import sys
import unittest

OBJDUMP = MODULE = None
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "ole32.dll", "oleaut32.dll", "advapi32.dll",
               "msvcrt.dll"}


class ModuleFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run([OBJDUMP, "-p", MODULE], check=True, capture_output=True,
                                     text=True, timeout=60).stdout

    def test_is_a_32_bit_dll(self):
        self.assertIn("file format pei-i386", self.headers)
        self.assertRegex(self.headers, r"Characteristics 0x[0-9a-f]+\n(\t.*\n)*\tDLL\n")

    def test_exports_exactly_the_two_entries_undecorated(self):
        table = self.headers.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
        names = re.findall(r"\]\s+(\S+)", table)
        self.assertEqual(sorted(names), ["GOIME_speechText", "GOIME_stopSpeech"])

    def test_imports_only_system_dlls(self):
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", self.headers)}
        self.assertTrue(imported, "no imports found at all")
        self.assertLessEqual(imported, SYSTEM_DLLS)
        self.assertIn("ole32.dll", imported)
        self.assertFalse({n for n in imported if "libstdc++" in n or "libgcc" in n
                          or "winpthread" in n})


if __name__ == "__main__":
    OBJDUMP, MODULE = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
