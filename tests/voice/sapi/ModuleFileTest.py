#!/usr/bin/python3
"""The built govcapi.dll as a file: a 32-bit DLL that exports exactly the two entries, under
their undecorated names, and imports nothing but Windows' own DLLs (its runtime is linked in).
Read from the file's own headers, as the loader reads them.

Usage: ModuleFileTest.py MODULE
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "fixtures", "windows"))
import pe_file  # noqa: E402

MODULE = None
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "ole32.dll", "oleaut32.dll", "advapi32.dll",
               "msvcrt.dll"}


class ModuleFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.module = pe_file.read(MODULE)

    def test_is_a_32_bit_dll(self):
        self.assertEqual(self.module.machine, pe_file.MACHINE_I386)
        self.assertEqual(self.module.magic, pe_file.PE32)
        self.assertTrue(self.module.is_dll())

    def test_exports_exactly_the_two_entries_undecorated(self):
        self.assertEqual(sorted(self.module.exports()), ["GOIME_speechText", "GOIME_stopSpeech"])

    def test_imports_only_system_dlls(self):
        imported = {name.lower() for name in self.module.imports()}
        self.assertTrue(imported, "no imports found at all")
        self.assertLessEqual(imported, SYSTEM_DLLS)
        self.assertIn("ole32.dll", imported)
        self.assertFalse({n for n in imported if "libstdc++" in n or "libgcc" in n
                          or "winpthread" in n})


if __name__ == "__main__":
    MODULE = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
