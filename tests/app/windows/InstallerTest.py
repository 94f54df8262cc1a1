#!/usr/bin/python3
"""Lintuvo's installer under wine, run silently as an administrator's script would run it, in a
wine prefix of the test's own on the X display in $DISPLAY.

The steps build on each other and run in order: a refused install into the input method's
folder, a silent install, one refused while a program does not end, the program started through
its Start-menu shortcut, a re-install into another folder while the program runs, and a silent
uninstall while it runs again. At the end the prefix holds what it held before, file for file and
registry value for registry value, but for the uninstaller's own copy in the Temp folder.

Usage: InstallerTest.py PREFIX SETUP STAGE SCRIPTS PROGRAM_REFUSING_TO_CLOSE
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest

PREFIX = SETUP = STAGE = SCRIPTS = REFUSING = None

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lintuvo"
SHORTCUT = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Lintuvo.lnk"
FIRST_FOLDER = r"C:\Program Files\Lintuvo"
SECOND_FOLDER = r"C:\Lintuvo"
INSTALLED_FILES = ["LICENSE.txt", "Lintuvo.exe", "Uninstall.exe", "govcapi.dll"]
# What wine itself rewrites whenever a program opens a display: its display adapters and monitors.
WINE_DEVICE_KEYS = re.compile(r"^HKEY_LOCAL_MACHINE\\(System\\CurrentControlSet\\(Enum|Control\\"
                              r"(Class|Video|DeviceClasses))|HARDWARE)\\", re.IGNORECASE)
# NSIS's uninstaller runs from a copy of itself in the user's Temp folder, which it cannot
# delete while it runs; Windows removes that copy when it next starts.
UNINSTALLER_COPY = re.compile(r"^users/[^/]+/Temp/~nsu[0-9]*\.tmp(/Un\.exe)?$")


def unix_path(windows_path):
    """Where a path on drive C of the prefix lies."""
    assert windows_path[:3].upper() == "C:\\", windows_path
    return os.path.join(PREFIX, "drive_c", *windows_path[3:].split("\\"))


def read_shortcut(path):
    """(target, working folder) of a shell link file, from its LinkInfo and StringData."""
    with open(path, "rb") as f:
        data = f.read()
    assert struct.unpack_from("<I", data, 0)[0] == 0x4C, "not a shell link"
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo
        size, _, info_flags, _, base = struct.unpack_from("<IIIII", data, offset)
        if info_flags & 0x01:  # VolumeIDAndLocalBasePath
            start = offset + base
            # In the system's code page; the test's folders are plain ASCII.
            target = data[start:data.index(b"\0", start)].decode("ascii")
        offset += size
    strings = {}
    width = 2 if flags & 0x80 else 1  # IsUnicode
    for bit, name in [(0x04, "name"), (0x08, "relative"), (0x10, "working"), (0x20, "args"),
                      (0x40, "icon")]:
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            raw = data[offset + 2:offset + 2 + count * width]
            # Wine counts the terminating NUL too; Windows does not.
            strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            offset += 2 + count * width
    return target, strings.get("working")


class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A fresh prefix: one that a failed run left installed would compare with itself.
        shutil.rmtree(PREFIX, ignore_errors=True)
        subprocess.run([os.path.join(SCRIPTS, "wine-prefix"), PREFIX], check=True,
                       capture_output=True, timeout=300)
        # No menu entries or file associations on the host for the shortcut.
        cls.env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", LANG="C.UTF-8",
                       LC_ALL="C.UTF-8", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        cls.log_folder = os.path.join(os.getcwd(), "logs")
        shutil.rmtree(cls.log_folder, ignore_errors=True)
        os.makedirs(cls.log_folder)
        cls.wait_for_wine()
        cls.files_before, cls.registry_before = cls.files(), cls.registry()

    @classmethod
    def tearDownClass(cls):
        # Whatever a failed step left running in this prefix of the test's own.
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True, timeout=60)

    @classmethod
    def wine(cls, *args, timeout=120, **env):
        return subprocess.run(["wine", *args], env=dict(cls.env, **env), capture_output=True,
                              timeout=timeout)

    @classmethod
    def wait_for_wine(cls):
        """Until every process of the prefix has ended, the uninstaller's own copy among them."""
        subprocess.run(["wineserver", "-w"], env=cls.env, check=True, timeout=120)

    @classmethod
    def files(cls):
        drive_c = os.path.join(PREFIX, "drive_c")
        found = set()
        for folder, dirs, names in os.walk(drive_c):
            for name in dirs + names:
                found.add(os.path.relpath(os.path.join(folder, name), drive_c))
        return found

    @classmethod
    def registry(cls):
        """Every key of HKLM and HKCU with its values, from `reg export`."""
        keys = {}
        for root in ["HKLM", "HKCU"]:
            path = os.path.join(cls.log_folder, f"{root}.reg")
            result = cls.wine("reg", "export", root, "Z:" + path, "/y")
            assert result.returncode == 0, result.stderr
            with open(path, encoding="utf-16") as f:
                key = None
                for line in f.read().replace("\\\n  ", "").splitlines():
                    if line.startswith("[") and line.endswith("]"):
                        key = line[1:-1]
                        keys[key] = []
                    elif key and line:
                        keys[key].append(line)
            os.remove(path)
        return {k: v for k, v in keys.items() if not WINE_DEVICE_KEYS.match(k + "\\")}

    def uninstall_entry(self):
        """The values of the installed-programs entry, or None when there is none."""
        result = self.wine("reg", "query", UNINSTALL_KEY)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
        return values

    def running_programs(self, name=b"Lintuvo.exe"):
        """Process ids of a program running in this prefix, Lintuvo.exe unless named."""
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmdline = f.read()
                with open(f"/proc/{pid}/environ", "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            if name in cmdline and f"WINEPREFIX={PREFIX}".encode() in environ:
                pids.append(int(pid))
        return pids

    def install(self, *args):
        """The installer's exit code; it returns when done, having waited for any uninstaller."""
        return self.wine(SETUP, "/S", *args).returncode

    def assert_installed_in(self, folder):
        self.assertEqual(sorted(os.listdir(unix_path(folder))), INSTALLED_FILES)
        for name in ["Lintuvo.exe", "govcapi.dll", "LICENSE.txt"]:
            with open(os.path.join(STAGE, name), "rb") as staged, \
                    open(os.path.join(unix_path(folder), name), "rb") as installed:
                self.assertEqual(installed.read(), staged.read(), name)
        self.assertFalse(os.path.exists(unix_path(r"C:\going32")), "wrote to C:\\going32")

        entry = self.uninstall_entry()
        self.assertIsNotNone(entry, "no entry among the installed programs")
        uninstaller = folder + r"\Uninstall.exe"
        expected = {
            "DisplayName": ("REG_SZ", "Lintuvo"),
            "DisplayVersion": ("REG_SZ", "1.0.0.0"),
            "Publisher": ("REG_SZ", "Vorkasi"),
            "DisplayIcon": ("REG_SZ", folder + r"\Lintuvo.exe,0"),
            "InstallLocation": ("REG_SZ", folder),
            "UninstallString": ("REG_SZ", f'"{uninstaller}"'),
            "QuietUninstallString": ("REG_SZ", f'"{uninstaller}" /S'),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        }
        for name, value in expected.items():
            self.assertEqual(entry.get(name), value, name)
        kind, size = entry["EstimatedSize"]
        installed_bytes = sum(os.path.getsize(os.path.join(unix_path(folder), name))
                              for name in INSTALLED_FILES if name != "Uninstall.exe")
        self.assertEqual(kind, "REG_DWORD")
        self.assertAlmostEqual(int(size, 16), installed_bytes / 1024, delta=4)

        target, working = read_shortcut(unix_path(SHORTCUT))
        self.assertEqual(target, folder + r"\Lintuvo.exe")
        self.assertEqual(working, folder)

    def start_from_shortcut(self, name):
        """Opens the shortcut as the shell does; returns the loader's log of the program."""
        log = os.path.join(self.log_folder, f"{name}.log")
        with open(log, "wb") as out:
            subprocess.run(["wine", "start", SHORTCUT], env=dict(self.env, WINEDEBUG="+loaddll"),
                           stdout=out, stderr=subprocess.STDOUT, check=True, timeout=60)
        return log

    def wait_for_module(self, log, folder):
        """Until the running program has loaded the voice module from the install folder."""
        module = 'Loaded L"' + (folder + r"\govcapi.dll").replace("\\", "\\\\") + '"'
        program = 'Loaded L"' + (folder + r"\Lintuvo.exe").replace("\\", "\\\\") + '"'
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline:
            with open(log, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if module in text:
                self.assertIn(program, text)
                self.assertNotIn("going32", text)
                self.assertTrue(self.running_programs(), "the program is not running")
                return
            time.sleep(0.2)
        self.fail(f"the voice module was not loaded from {folder}:\n{text}")

    def test_1_refuses_the_input_methods_folder(self):
        self.assertNotEqual(self.install(r"/D=C:\going32"), 0)
        self.assertFalse(os.path.exists(unix_path(r"C:\going32")))
        self.assertIsNone(self.uninstall_entry())

    def test_2_silent_install_puts_everything_in_place(self):
        self.assertEqual(self.install(), 0)
        self.assert_installed_in(FIRST_FOLDER)
        # The snapshot that the uninstall is compared with sees what the install added.
        added = set(self.registry()) - set(self.registry_before)
        self.assertEqual(added, {UNINSTALL_KEY.replace("HKLM", "HKEY_LOCAL_MACHINE", 1)})

    def test_3_install_stops_while_a_running_program_does_not_end(self):
        ready = os.path.join(self.log_folder, "refusing-program-ready")
        refusing = subprocess.Popen(["wine", REFUSING, "Z:" + ready], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        name = os.path.basename(REFUSING).encode()
        try:
            deadline = time.monotonic() + 60
            while not os.path.exists(ready) and refusing.poll() is None:
                self.assertLess(time.monotonic(), deadline, "the program did not start")
                time.sleep(0.1)
            self.assertIsNone(refusing.poll(), "the program did not start")
            self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "0.9.0.0", "/f")

            self.assertNotEqual(self.install("/D=" + SECOND_FOLDER), 0)
            self.assertTrue(self.running_programs(name), "the program ended")
            self.assertFalse(os.path.exists(unix_path(SECOND_FOLDER)))
            # What was installed stays as it was, the older version's entry included.
            self.assertEqual(self.uninstall_entry()["DisplayVersion"], ("REG_SZ", "0.9.0.0"))
            self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "1.0.0.0", "/f")
            self.assert_installed_in(FIRST_FOLDER)
        finally:
            refusing.kill()
            refusing.wait(timeout=30)
        deadline = time.monotonic() + 60
        while self.running_programs(name):
            self.assertLess(time.monotonic(), deadline, "the program did not end")
            time.sleep(0.1)

    def test_4_shortcut_starts_the_program_in_its_folder_with_the_module_found(self):
        self.wait_for_module(self.start_from_shortcut("first-start"), FIRST_FOLDER)

    def test_5_reinstall_elsewhere_over_the_running_program_replaces_the_old_one(self):
        # As if an older version were installed.
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "0.9.0.0", "/f")
        self.assertTrue(self.running_programs())
        self.assertEqual(self.install("/D=" + SECOND_FOLDER), 0)
        self.assertEqual(self.running_programs(), [], "the running program was not closed")
        self.assertFalse(os.path.exists(unix_path(FIRST_FOLDER)), "the old folder stayed")
        self.assert_installed_in(SECOND_FOLDER)
        self.wait_for_module(self.start_from_shortcut("second-start"), SECOND_FOLDER)

    def test_6_silent_uninstall_of_the_running_program_leaves_nothing_behind(self):
        self.assertTrue(self.running_programs())
        quiet = self.uninstall_entry()["QuietUninstallString"][1]
        program, argument = quiet.rsplit(" ", 1)
        result = self.wine(program.strip('"'), argument)
        self.assertEqual(result.returncode, 0)
        self.wait_for_wine()
        self.assertEqual(self.running_programs(), [])

        left = {path for path in self.files() - self.files_before
                if not UNINSTALLER_COPY.match(path)}
        self.assertEqual(sorted(left), [])
        self.assertEqual(sorted(self.files_before - self.files()), [])
        registry = self.registry()
        changed = sorted(key for key in set(registry) | set(self.registry_before)
                         if registry.get(key) != self.registry_before.get(key))
        self.assertEqual(changed, [])


if __name__ == "__main__":
    PREFIX, SETUP, STAGE, SCRIPTS, REFUSING = sys.argv[1:6]
    PREFIX = os.path.realpath(PREFIX)
    unittest.main(argv=sys.argv[:1], verbosity=2, failfast=True)
