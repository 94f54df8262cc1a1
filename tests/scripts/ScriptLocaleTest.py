#!/usr/bin/python3
"""The scripts that build, test or run Wine hand what they start a UTF-8 locale when the
environment gives none: a container's root sets no LANG, and in an ASCII locale Wine cannot make
the installation's Chinese folder name. A UTF-8 locale of the user's own reaches them unchanged.

Each script runs from a scratch copy of scripts/, with the first program it starts replaced by a
stand-in that records the locale it was given (its variables and what `locale charmap` says in
it) and fails, which ends the script there.

Usage: ScriptLocaleTest.py SCRIPTS_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = None
LOCALE_VARIABLES = ("LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES")

STAND_IN = """#!/bin/sh
python3 -c 'import json, os, sys
names = sys.argv[1].split()
print(json.dumps({"charmap": sys.argv[2], **{n: os.environ.get(n) for n in names}}))' \
    "{variables}" "$(locale charmap 2>/dev/null)" > "{record}"
exit 97
"""

# (script and its arguments, what it starts first: a file of scripts/ or a command on PATH)
SCRIPT_CASES = (
    (["test", "linux"], "scripts/install-deps"),
    (["run"], "scripts/install-deps"),
    (["web"], "cmake"),
    (["screenshot"], "cmake"),
    (["fuzz"], "cmake"),
    (["wine-run", "{build}/program.exe"], "scripts/wine-prefix"),
    (["wine-prefix", "{build}/wineprefix"], "wineboot"),
)

# (the caller's locale variables, the locale variables expected in what the script starts: None
# for the caller's own, unchanged)
CHOSEN = {"LC_ALL": "C.UTF-8"}
LOCALE_CASES = (
    ({}, CHOSEN),
    ({"LANG": "C"}, CHOSEN),
    ({"LC_ALL": "POSIX", "LANG": "C.UTF-8"}, CHOSEN),
    # A locale this machine does not have: the C library falls back to ASCII.
    ({"LANG": "xx_XX.UTF-8"}, CHOSEN),
    ({"LANG": "C.UTF-8", "LC_MESSAGES": "C"}, None),
    ({"LC_CTYPE": "C.UTF-8"}, None),
    ({"LC_ALL": "C.UTF-8"}, None),
)


class ScriptLocaleTest(unittest.TestCase):
    def run_script(self, args, first, caller_locale):
        tmp = tempfile.mkdtemp(prefix="lintuvo-script-locale-")
        self.addCleanup(shutil.rmtree, tmp)
        tree, bin_dir, build = (os.path.join(tmp, d) for d in ("tree", "bin", "build"))
        shutil.copytree(SCRIPTS, os.path.join(tree, "scripts"), symlinks=True)
        os.makedirs(bin_dir)
        os.makedirs(build)
        # wine-run takes its program's build tree to be the folder that holds a CMakeCache.txt.
        open(os.path.join(build, "CMakeCache.txt"), "w").close()
        open(os.path.join(build, "program.exe"), "w").close()
        record = os.path.join(tmp, "record.json")
        stand_in = os.path.join(tree, first) if first.startswith("scripts/") else \
            os.path.join(bin_dir, first)
        with open(stand_in, "w", encoding="utf-8") as f:
            f.write(STAND_IN.replace("{variables}", " ".join(LOCALE_VARIABLES))
                    .replace("{record}", record))
        os.chmod(stand_in, 0o755)
        env = {"PATH": bin_dir + os.pathsep + "/usr/bin:/bin", "HOME": tmp, **caller_locale}
        script = os.path.join(tree, "scripts", args[0])
        result = subprocess.run([script, *(a.replace("{build}", build) for a in args[1:])],
                                env=env, cwd=tmp, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 97, f"{first} was not started first:\n"
                         f"{result.stdout}{result.stderr}")
        with open(record, encoding="utf-8") as f:
            return json.load(f)

    def test_a_utf8_locale_reaches_what_the_scripts_start(self):
        for args, first in SCRIPT_CASES:
            for caller_locale, expected in LOCALE_CASES:
                with self.subTest(script=args[0], locale=caller_locale):
                    seen = self.run_script(args, first, caller_locale)
                    self.assertEqual(seen.pop("charmap"), "UTF-8")
                    wanted = dict(caller_locale) if expected is None else \
                        {**caller_locale, **expected}
                    self.assertEqual({n: v for n, v in seen.items() if v is not None}, wanted)


if __name__ == "__main__":
    SCRIPTS = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
