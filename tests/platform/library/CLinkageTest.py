#!/usr/bin/python3
"""No C function of the C library is called by a C++ name. A header that declares a C function
without C linkage (glibc's <sys/pidfd.h> in some point releases of Debian 12 and 13) makes C++
that includes it ask for a mangled name no library has: the program then does not link on those
releases, or a shared object does not load.

The sources that make system calls have been built against copies of such headers with their
linkage markers taken out (UNMARKED_DIR), as those releases ship them; those objects and the
shipped files must ask for no C library function by a C++ name, and no other source may include
one of those headers.

Usage: CLinkageTest.py SOURCE_DIR CXX UNMARKED_DIR UNMARKED_HEADERS CHECKED_SOURCES FILE...
  UNMARKED_HEADERS, CHECKED_SOURCES: comma-separated; FILE: objects, programs, shared objects
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = CXX = UNMARKED_DIR = None
UNMARKED = CHECKED = FILES = ()


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=120).stdout


def c_library_functions():
    """The names the C library defines, from the libraries the compiler links against."""
    names = set()
    for library in ("libc.so.6", "libm.so.6"):
        path = run(CXX, f"-print-file-name={library}").strip()
        if not os.path.isabs(path):
            path = os.path.join("/lib", run(CXX, "-print-multiarch").strip(), library)
        for line in run("nm", "-D", "--defined-only", "--format=just-symbols", path).split():
            names.add(line.split("@")[0])
    return names


def cxx_names_of_c_functions(path, c_functions):
    """The undefined symbols of PATH that are C++ names of functions the C library defines."""
    mangled = [s for s in run("nm", "-u", "--format=just-symbols", path).split()
               if s.startswith("_Z")]
    if not mangled:
        return []
    demangled = run("c++filt", *mangled).splitlines()
    found = []
    for symbol in demangled:
        # A function of the global namespace: "name(args)", no scope, no operator.
        match = re.fullmatch(r"([A-Za-z_][A-Za-z0-9_]*)\(.*\)", symbol)
        if match and match.group(1) in c_functions:
            found.append(symbol)
    return found


def text_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


class CLinkageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.c_functions = c_library_functions()

    def test_the_c_library_is_read(self):
        for name in ("open", "poll", "syscall", "dlopen"):
            self.assertIn(name, self.c_functions)

    def test_no_file_asks_for_a_c_function_by_a_cxx_name(self):
        self.assertTrue(FILES)
        for path in FILES:
            self.assertEqual(cxx_names_of_c_functions(path, self.c_functions), [], path)

    def test_an_unmarked_header_shows_the_fault(self):
        """The copies are the faulty form: a call through one asks for the C++ name."""
        self.assertIn("sys/pidfd.h", UNMARKED)
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "call.cpp")
            with open(source, "w") as f:
                f.write("#include <sys/pidfd.h>\nint call() { return pidfd_open(0, 0); }\n")
            obj = os.path.join(tmp, "call.o")
            run(CXX, "-I", UNMARKED_DIR, "-c", source, "-o", obj)
            self.assertEqual(cxx_names_of_c_functions(obj, self.c_functions),
                             ["pidfd_open(int, unsigned int)"])

    def test_only_checked_sources_include_an_unmarked_header(self):
        include = re.compile(r'^\s*#\s*include\s*[<"](' +
                             "|".join(re.escape(h) for h in UNMARKED) + r')[>"]', re.M)
        listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True)
        if listed.returncode == 0:
            files = [os.path.join(SOURCE, f) for f in listed.stdout.decode().split("\0") if f]
        else:
            files = [os.path.join(d, f) for d, dirs, names in os.walk(SOURCE) for f in names
                     if not os.path.relpath(d, SOURCE).split(os.sep)[0] in ("build", ".git")]
        including = [f for f in files if re.search(r"\.(c|cc|cpp|h|hpp)$", f)
                     and os.path.isfile(f) and include.search(text_of(f))]
        self.assertEqual([f for f in including if os.path.realpath(f) not in CHECKED], [])


if __name__ == "__main__":
    SOURCE, CXX, UNMARKED_DIR = sys.argv[1:4]
    UNMARKED = [h for h in sys.argv[4].split(",") if h]
    CHECKED = {os.path.realpath(s) for s in sys.argv[5].split(",") if s}
    FILES = [f for arg in sys.argv[6:] for f in arg.split(";") if f]  # objects come as a list
    unittest.main(argv=sys.argv[:1], verbosity=2)
