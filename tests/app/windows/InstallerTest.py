#!/usr/bin/python3
"""Lintuvo's installer under wine, run silently as an administrator's script would run it, in a
wine prefix of the test's own on the X display in $DISPLAY.

The steps build on each other and run in order: installs refused into the input method's folder
however it is spelt, and into folders that cannot be written, each with nothing left behind; a
silent install for everyone; one refused while a program does not end; the program started
through its Start-menu shortcut; a re-install into another folder while the program runs; a
silent uninstall while it runs again; then the same for the user alone, with a desktop shortcut.
Each uninstall has removed everything when it returns; the prefix then holds what it held before,
file for file and registry value for registry value, but for Uninstall.exe's own file in the Temp
folder.

The paths' steps stand alone: folders not fully given, too long, of the other kind of
installation; a family's own files (in the chosen folder, the Temp folder, the profile, on the
desktop), which no install, upgrade or uninstall touches; the winget manifest held against what
the setup does; what the uninstaller refuses and says. The elevation steps run the setup built
with a stand-in for its elevation seam (SETUP is then that one): what it asks Windows for.

Every refused case prints its exit code, in a table at the end.

Usage: InstallerTest.py PREFIX SETUP STAGE SCRIPTS PROGRAM_REFUSING_TO_CLOSE READ_MESSAGE_BOX
                        WINGET_MANIFEST_FOLDER [-k PATTERN ...]
LINTUVO_SETUP_HELPER names the built LintuvoSetup.dll, whose version record is checked.
With -k (unittest's own), only the steps whose names match run, still in order: the refusals of the
input method's folder need nothing before them, so they can run beside the rest in another prefix.
"""

import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest

import yaml

PREFIX = SETUP = STAGE = SCRIPTS = REFUSING = READ_MESSAGE_BOX = WINGET = None
# Exit codes of the setup's and the uninstaller's own (README.md lists them all).
CANCELLED, REFUSED, PROGRAM_RUNNING = 1, 2, 241

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lintuvo"
USER_UNINSTALL_KEY = "HKCU" + UNINSTALL_KEY[4:]
PROGRAMS = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"
SHORTCUT = PROGRAMS + r"\Lintuvo.lnk"
README_SHORTCUT = PROGRAMS + r"\Lintuvo README.lnk"
FIRST_FOLDER = r"C:\Program Files\Lintuvo"
SECOND_FOLDER = r"C:\Lintuvo"
INSTALLED_FILES = ["Installed.txt", "LICENSE.txt", "Lintuvo.exe", "README.txt", "Uninstall.dat",
                   "Uninstall.exe", "govcapi.dll"]
# A family's own files, named as the setup's are, which no install, upgrade or uninstall touches.
FAMILY_FILES = {"README.txt": b"our own notes\r\n", "LICENSE.txt": b"the family's licence\r\n",
                "govcapi.dll": b"not a module at all", "Uninstall.dat": b"a family's data"}
STAGED_FILES = ["Lintuvo.exe", "govcapi.dll", "README.txt", "LICENSE.txt"]
INPUT_METHOD_FOLDER = r"C:\going32"
# The spellings of the input method's folder that must all be refused, with it absent and present.
INPUT_METHOD_SPELLINGS = [r"C:\going32", r"\\?\C:\going32", r"\\.\C:\going32",
                          r"C:\x\..\going32", r"C:\.\going32", r"c:\GOING32", "C:\\going32\\",
                          "C:\\going32\\\\", "C:/going32", r"C:\going32.", r"C:\going32\Lintuvo",
                          r"C:\Program Files\..\going32", r"C:\going32::$INDEX_ALLOCATION",
                          r"C:\going32:x", r"C:\going32:x\Lintuvo", "C:going32"]
# Exit codes of the refused cases, printed at the end: (case, code).
EXIT_CODES = []
# What wine itself rewrites whenever a program opens a display: its display adapters and monitors;
# and the session's volatile keys, which last while it does: the display's settings and the
# count of the services started on demand. (Wine 10 writes them under ControlSet001, which
# CurrentControlSet links to.)
WINE_DEVICE_KEYS = re.compile(r"^(HKEY_LOCAL_MACHINE\\(System\\(Current)?ControlSet[0-9]*\\"
                              r"(Enum|Control\\(Class|Video|DeviceClasses|ServiceCurrent)"
                              r"|Hardware Profiles)|HARDWARE)"
                              r"|HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters)\\",
                              re.IGNORECASE)
# Wine's own processes, which the session keeps running between the programs (the desktop is
# explorer.exe /desktop).
WINE_SERVICES = {"services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "rpcss.exe"}
# Uninstall.exe runs NSIS's uninstaller from a folder of its own in the user's Temp folder, and
# that moves Uninstall.exe there to let the installation's folder go: it cannot delete its own file.
# The user's Temp folder is users/<name>/Temp up to Wine 8, users/<name>/AppData/Local/Temp since.
UNINSTALLER_COPY = re.compile(r"^users/[^/]+/(AppData/Local/)?Temp/~lintuvo-uninstall-[0-9]+\.tmp"
                              r"(/Uninstall\.exe)?$")


def unix_path(windows_path):
    """Where a path on drive C of the prefix lies."""
    assert windows_path[:3].upper() == "C:\\", windows_path
    return os.path.join(PREFIX, "drive_c", *windows_path[3:].split("\\"))


def version_record(path):
    """(file version, file type, {name: text}) of a PE file's version record."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    assert at >= 0, f"{path} has no version record"
    fields = struct.unpack_from("<13I", data, at)
    version = (fields[2] >> 16, fields[2] & 0xFFFF, fields[3] >> 16, fields[3] & 0xFFFF)
    texts = {}
    for name in ["CompanyName", "FileVersion", "OriginalFilename", "ProductName",
                 "ProductVersion"]:
        key = (name + "\0").encode("utf-16-le")
        start = data.find(key, at)
        assert start >= 0, name
        start += len(key)
        start += (4 - start % 4) % 4  # the value starts on a 32-bit boundary
        end = data.find(b"\0\0", start)
        end += (end - start) % 2
        texts[name] = data[start:end].decode("utf-16-le")
    return version, fields[9], texts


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
        # A home of the test's own: the prefix links the user's Desktop and Documents to the home
        # it is made in, and a desktop shortcut in the home of whoever runs the tests would be
        # seen by every other run there, side by side.
        home = os.path.join(os.getcwd(), "home")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        own_home = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        subprocess.run([os.path.join(SCRIPTS, "wine-prefix"), PREFIX], check=True,
                       capture_output=True, timeout=300, env=own_home)
        # No menu entries or file associations on the host for the shortcut.
        cls.env = dict(own_home, WINEPREFIX=PREFIX, WINEDEBUG="-all", LANG="C.UTF-8",
                       LC_ALL="C.UTF-8", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        cls.log_folder = os.path.join(os.getcwd(), "logs")
        shutil.rmtree(cls.log_folder, ignore_errors=True)
        os.makedirs(cls.log_folder)
        cls.start_session()
        cls.files_before, cls.registry_before = cls.files(), cls.registry()

    @classmethod
    def start_session(cls):
        """One wine session for the whole test. A program started with none running starts
        wine's services (the driver host winedevice.exe among them), which share its output and
        end 3 s after the last program: read whole, that output ended only then, so that every
        wine call here started and ended a session of its own, hundreds in all. Wine 8's
        winedevice.exe crashes now and then as it starts on a busy machine (a driver's devices
        made before its PnP manager exists), and the debugger that the crash starts writes to the
        registry compared at the end. Started once here, with their output to a log, before the
        prefix is looked at, they run until the test ends (or a minute after its last program,
        should it be killed)."""
        subprocess.run(["wineserver", "-p60"], env=cls.env, check=True, timeout=60)
        with open(os.path.join(cls.log_folder, "wine-session.log"), "wb") as log:
            subprocess.run(["wine", "cmd", "/c", "exit"], env=cls.env, stdin=subprocess.DEVNULL,
                           stdout=log, stderr=subprocess.STDOUT, check=True, timeout=300)
        cls.wait_for_wine()
        cls.services_before = cls.services()
        assert "winedevice.exe" in str(cls.services_before), cls.services_before

    @classmethod
    def tearDownClass(cls):
        # Wine's services, and whatever a failed step left running in this prefix of the test's own.
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True, timeout=60)

    @classmethod
    def wine(cls, *args, timeout=120, cwd=None, **env):
        return subprocess.run(["wine", *args], env=dict(cls.env, **env), capture_output=True,
                              timeout=timeout, cwd=cwd)

    @classmethod
    def wait_for_wine(cls, limit=120):
        """Until every program of the prefix has ended, the uninstaller's own copy among them:
        all but wine's own services and its server, which the session keeps."""
        deadline = time.monotonic() + limit
        while programs := [line for line, service in cls.processes().values() if not service]:
            assert time.monotonic() < deadline, f"still running after {limit} s: {programs}"
            time.sleep(0.2)

    @classmethod
    def processes(cls):
        """{pid: (command line, whether one of wine's services)} of the processes that wine runs
        in this prefix, its server aside."""
        found = {}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                program = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
                if not program.startswith("wine") or program.startswith("wineserver"):
                    continue
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if f"WINEPREFIX={PREFIX}".encode() not in f.read().split(b"\0"):
                        continue
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    words = [w for w in f.read().decode("utf-8", "replace").split("\0") if w]
            except OSError:
                continue
            name = re.split(r"[\\/]", words[0].strip('"'))[-1].lower() if words else ""
            if words:
                service = name in WINE_SERVICES or (name == "explorer.exe" and "/desktop" in words)
                found[int(pid)] = (" ".join(words), service)
        return found

    @classmethod
    def services(cls):
        return {pid: line for pid, (line, service) in cls.processes().items() if service}

    def assert_session_kept(self):
        """Wine's services that the session started with all run on: none crashed or ended with
        the session (others may have started since, on demand)."""
        with open(os.path.join(self.log_folder, "wine-session.log"), "rb") as f:
            crashes = [line for line in f.read().decode("utf-8", "replace").splitlines()
                       if line.startswith("wine: Unhandled")]
        running = self.services()
        ended = {pid: line for pid, line in self.services_before.items() if running.get(pid) != line}
        self.assertEqual((crashes, ended), ([], {}))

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

    def uninstall_entry(self, key=UNINSTALL_KEY):
        """The values of the installed-programs entry, or None when there is none."""
        result = self.wine("reg", "query", key)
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

    def install(self, *args, cwd=None):
        """The installer's exit code; it returns when done, having waited for any uninstaller."""
        done = self.wine(SETUP, "/S", *args, cwd=cwd)
        self.last_output = done.stdout + done.stderr  # for the failure's message
        return done.returncode

    def assert_refused(self, case, *args, code=None, cwd=None):
        """The silent install refused with a non-zero exit code (that one, if given), and nothing
        of it left: no file added or changed, no shortcut, no entry among the installed
        programs."""
        files, contents = self.files(), self.contents()
        entries = self.uninstall_entry(), self.uninstall_entry(USER_UNINSTALL_KEY)
        started = time.monotonic()
        exit_code = self.install(*args, cwd=cwd)
        EXIT_CODES.append((case, exit_code))
        self.assertNotEqual(exit_code, 0, case)
        if code is not None:
            self.assertEqual(exit_code, code, f"{case}: {self.last_output[-2000:]!r}")
        # Refused before anything is done: nothing waits or hangs on the way.
        self.assertLess(time.monotonic() - started, 60, case)
        # (An earlier uninstall's copy of itself may go from the Temp folder meanwhile.)
        self.assertEqual(sorted(path for path in self.files() ^ files
                                if not UNINSTALLER_COPY.match(path)), [], case)
        self.assertEqual(self.contents(), contents, case)
        self.assertEqual((self.uninstall_entry(), self.uninstall_entry(USER_UNINSTALL_KEY)),
                         entries, case)

    @classmethod
    def contents(cls):
        """The bytes of every file in the input method's folder."""
        found = {}
        folder = unix_path(INPUT_METHOD_FOLDER)
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                with open(os.path.join(folder, name), "rb") as f:
                    found[name] = f.read()
        return found

    def assert_installed_in(self, folder, key=UNINSTALL_KEY, programs=PROGRAMS, mode="/AllUsers",
                            desktop=None):
        self.assertEqual(sorted(os.listdir(unix_path(folder))), INSTALLED_FILES)
        for name in STAGED_FILES:
            with open(os.path.join(STAGE, name), "rb") as staged, \
                    open(os.path.join(unix_path(folder), name), "rb") as installed:
                self.assertEqual(installed.read(), staged.read(), name)
        self.assertFalse(os.path.exists(unix_path(INPUT_METHOD_FOLDER)), "wrote to C:\\going32")

        entry = self.uninstall_entry(key)
        self.assertIsNotNone(entry, "no entry among the installed programs")
        other = USER_UNINSTALL_KEY if key == UNINSTALL_KEY else UNINSTALL_KEY
        self.assertIsNone(self.uninstall_entry(other), "an entry in the other root")
        uninstaller = folder + r"\Uninstall.exe"
        expected = {
            "DisplayName": ("REG_SZ", "Lintuvo"),
            "DisplayVersion": ("REG_SZ", "1.0.0.0"),
            "Publisher": ("REG_SZ", "Vorkasi"),
            "DisplayIcon": ("REG_SZ", folder + r"\Lintuvo.exe,0"),
            "InstallLocation": ("REG_SZ", folder),
            "UninstallString": ("REG_SZ", f'"{uninstaller}" {mode}'),
            "QuietUninstallString": ("REG_SZ", f'"{uninstaller}" {mode} /S'),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        }
        for name, value in expected.items():
            self.assertEqual(entry.get(name), value, name)
        # The record has every file the setup wrote, as it is, and nothing else.
        written = [folder + "\\" + name for name in INSTALLED_FILES if name != "Installed.txt"]
        written += [programs + r"\Lintuvo.lnk", programs + r"\Lintuvo README.lnk"]
        written += [desktop + r"\Lintuvo.lnk"] if desktop else []
        self.assertEqual(self.record(folder), {path: self.file_state(path) for path in written})
        # Every file written, the uninstaller's, the shortcuts and the record among them.
        kind, size = entry["EstimatedSize"]
        written_bytes = sum(os.path.getsize(unix_path(path))
                            for path in written + [folder + r"\Installed.txt"])
        self.assertEqual(kind, "REG_DWORD")
        self.assertEqual(int(size, 16), (written_bytes + 1023) // 1024)

        target, working = read_shortcut(unix_path(programs + r"\Lintuvo.lnk"))
        self.assertEqual(target, folder + r"\Lintuvo.exe")
        self.assertEqual(working, folder)
        target, _ = read_shortcut(unix_path(programs + r"\Lintuvo README.lnk"))
        self.assertEqual(target, folder + r"\README.txt")
        if desktop:
            target, working = read_shortcut(unix_path(desktop + r"\Lintuvo.lnk"))
            self.assertEqual((target, working), (folder + r"\Lintuvo.exe", folder))
        for place in [r"C:\users\Public\Desktop", r"C:\users\root\Desktop",
                      rf"C:\users\{os.environ.get('USER', 'root')}\Desktop"]:
            if place != desktop:
                self.assertFalse(os.path.exists(unix_path(place + r"\Lintuvo.lnk")), place)

        # Version records: the voice module's, the uninstaller's and the setup's own helper's
        # (which the setup unpacks for itself alone; LINTUVO_SETUP_HELPER names the built one).
        for path, name, kind in [
                (os.path.join(unix_path(folder), "govcapi.dll"), "govcapi.dll", 2),  # VFT_DLL
                (os.path.join(unix_path(folder), "Uninstall.exe"), "Uninstall.exe", 1),  # APP
                (os.environ["LINTUVO_SETUP_HELPER"], "LintuvoSetup.dll", 2)]:
            self.assertEqual(version_record(path), ((1, 0, 0, 0), kind, {
                "CompanyName": "Vorkasi", "FileVersion": "1.0.0.0", "OriginalFilename": name,
                "ProductName": "Lintuvo", "ProductVersion": "1.0.0.0"}), name)

    @staticmethod
    def record(folder):
        """The installation's record of what it wrote: {path: (size, SHA-256)}."""
        with open(unix_path(folder + r"\Installed.txt"), "rb") as f:
            text = f.read().decode("utf-8")
        assert text.endswith("\r\n"), text
        found = {}
        for line in text[:-2].split("\r\n"):
            digest, size, path = line.split(" ", 2)
            found[path] = (int(size), digest)
        return found

    @staticmethod
    def file_state(path):
        with open(unix_path(path), "rb") as f:
            data = f.read()
        return len(data), hashlib.sha256(data).hexdigest()

    def uninstall_quietly(self, key, folder_stays=False):
        """Runs the entry's QuietUninstallString as a script would, which finds, as soon as that
        returns, the entry and the folder gone (the entry alone when the folder stays, holding
        a family's files)."""
        entry = self.uninstall_entry(key)
        quiet = entry["QuietUninstallString"][1]
        location = entry["InstallLocation"][1]
        program, arguments = quiet[1:].split('" ', 1)
        result = self.wine(program, *arguments.split())
        if result.returncode == 0 and folder_stays:
            self.assertIsNone(self.uninstall_entry(key))
        elif result.returncode == 0:
            self.assert_uninstalled(key, location)
        return result

    def assert_uninstalled(self, key, location):
        """Before anything waits for the prefix's processes: the uninstaller has returned."""
        self.assertIsNone(self.uninstall_entry(key))
        if location.upper().startswith("C:\\"):
            self.assertFalse(os.path.exists(unix_path(location)), location)

    def assert_prefix_as_before(self):
        self.assert_session_kept()
        left = {path for path in self.files() - self.files_before
                if not UNINSTALLER_COPY.match(path)}
        self.assertEqual(sorted(left), [])
        self.assertEqual(sorted(self.files_before - self.files()), [])
        registry = self.registry()
        changed = sorted(key for key in set(registry) | set(self.registry_before)
                         if registry.get(key) != self.registry_before.get(key))
        self.assertEqual(changed, [])

    def start_from_shortcut(self, name, shortcut=SHORTCUT):
        """Opens the shortcut as the shell does; returns the loader's log of the program."""
        log = os.path.join(self.log_folder, f"{name}.log")
        with open(log, "wb") as out:
            subprocess.run(["wine", "start", shortcut], env=dict(self.env, WINEDEBUG="+loaddll"),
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

    def test_1_refuses_the_input_methods_folder_however_spelt(self):
        # Absent, it is refused by its name; present, by what the file system resolves.
        for spelling in INPUT_METHOD_SPELLINGS:
            self.assert_refused(f"absent: {spelling}", "/D=" + spelling)
        self.assertFalse(os.path.exists(unix_path(INPUT_METHOD_FOLDER)))

        folder = unix_path(INPUT_METHOD_FOLDER)
        os.makedirs(folder)
        try:
            with open(os.path.join(folder, "govcapi.dll"), "wb") as f:
                f.write(b"the input method's own voice module")
            # Wine 8 makes no junctions and maps no drive through DefineDosDevice (subst): a
            # symbolic link in drive C and a drive letter of wine's own stand in for them.
            link = os.path.join(PREFIX, "drive_c", "Input Method Link")
            os.symlink("going32", link)
            drive = os.path.join(PREFIX, "dosdevices", "m:")
            os.symlink("../drive_c/going32", drive)
            try:
                short = self.short_names()
                spellings = [r"C:\Input Method Link", "C:\\" + short["Input Method Link"],
                             "C:\\" + short["Program Files"] + r"\..\going32",
                             "C:\\" + short["Input Method Link"] + r"\Lintuvo",
                             "M:\\", "M:", r"M:\Lintuvo", r"m:\."]
                for spelling in INPUT_METHOD_SPELLINGS + spellings:
                    self.assert_refused(f"present: {spelling}", "/D=" + spelling)
                # For the user alone as well, where the checks run the same way.
                for spelling in [r"C:\going32", r"\\?\C:\going32", spellings[0], spellings[1],
                                 "M:\\"]:
                    self.assert_refused(f"present: {spelling} /CurrentUser", "/CurrentUser",
                                        "/D=" + spelling)
            finally:
                os.remove(drive)
                os.remove(link)
        finally:
            shutil.rmtree(folder)

    def short_names(self):
        """The 8.3 names that wine gives the long names in drive C's root."""
        listing = self.wine("cmd", "/c", "dir", "/x", "C:\\").stdout.decode("utf-8", "replace")
        names = {}
        for line in listing.splitlines():
            match = re.match(r".*<DIR>\s+(\S+~\S+)\s+(.+?)\s*$", line)
            if match:
                names[match.group(2)] = match.group(1)
        return names

    def test_1_refuses_a_folder_it_cannot_write_leaving_nothing(self):
        blocker = unix_path(r"C:\blocker")
        with open(blocker, "w") as f:
            f.write("a file where a folder would go\n")
        # A folder where the program's file would go, in the folder of an earlier release (which
        # kept no record of its files): the copy fails half-way.
        half = unix_path(r"C:\half-way")
        os.makedirs(os.path.join(half, "govcapi.dll"))
        try:
            for case in [r"C:\blocker\Lintuvo", r"C:\blocker", r"Q:\Lintuvo",
                         r"C:\half-way"]:
                for mode, key in [("/AllUsers", UNINSTALL_KEY),
                                  ("/CurrentUser", USER_UNINSTALL_KEY)]:
                    remove = self.earlier_release(key, case) if "half" in case else None
                    self.assert_refused(f"cannot write: {case} {mode}", mode, "/D=" + case)
                    remove and remove()
            self.assertEqual(os.listdir(half), ["govcapi.dll"])
        finally:
            os.remove(blocker)
            shutil.rmtree(half)
        self.assertEqual(sorted(self.files() ^ self.files_before), [])

    def earlier_release(self, key, folder):
        """The entry of an earlier release, which kept no record of its files, naming the
        folder; returns what removes it again, with the folder of entries if it brought it."""
        parent = key.rsplit("\\", 1)[0]
        had_parent = self.wine("reg", "query", parent).returncode == 0
        self.wine("reg", "add", key, "/v", "InstallLocation", "/d", folder, "/f")
        return lambda: self.wine("reg", "delete", key if had_parent else parent, "/f")

    def test_2_silent_install_puts_everything_in_place(self):
        # For everyone by name: a plain /S goes for everyone only from an elevated process, and
        # Wine gives one only up to Wine 8 (Wine 10 starts an administrator's programs with the
        # limited token, as Windows does under UAC, and /AllUsers then asks to be elevated).
        self.assertEqual(self.install("/AllUsers"), 0)
        self.assert_installed_in(FIRST_FOLDER)
        # The snapshot that the uninstall is compared with sees what the install added.
        added = set(self.registry()) - set(self.registry_before)
        self.assertEqual(added, {UNINSTALL_KEY.replace("HKLM", "HKEY_LOCAL_MACHINE", 1)})

    def start_refusing_program(self, name):
        """A program of Lintuvo's window class that does not end when asked, once its window
        is there."""
        ready = os.path.join(self.log_folder, name)
        refusing = subprocess.Popen(["wine", REFUSING, "Z:" + ready], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not os.path.exists(ready) and refusing.poll() is None:
            self.assertLess(time.monotonic(), deadline, "the program did not start")
            time.sleep(0.1)
        self.assertIsNone(refusing.poll(), "the program did not start")
        return refusing

    def end_refusing_program(self, refusing):
        refusing.kill()
        refusing.wait(timeout=30)
        name = os.path.basename(REFUSING).encode()
        deadline = time.monotonic() + 60
        while self.running_programs(name):
            self.assertLess(time.monotonic(), deadline, "the program did not end")
            time.sleep(0.1)

    def test_3_install_stops_while_a_running_program_does_not_end(self):
        refusing = self.start_refusing_program("refusing-program-ready")
        name = os.path.basename(REFUSING).encode()
        try:
            self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "0.9.0.0", "/f")

            self.assertEqual(self.install("/D=" + SECOND_FOLDER), PROGRAM_RUNNING)
            self.assertTrue(self.running_programs(name), "the program ended")
            self.assertFalse(os.path.exists(unix_path(SECOND_FOLDER)))
            # What was installed stays as it was, the older version's entry included.
            self.assertEqual(self.uninstall_entry()["DisplayVersion"], ("REG_SZ", "0.9.0.0"))
            self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "1.0.0.0", "/f")
            self.assert_installed_in(FIRST_FOLDER)
        finally:
            self.end_refusing_program(refusing)

    def test_4_shortcut_starts_the_program_in_its_folder_with_the_module_found(self):
        self.wait_for_module(self.start_from_shortcut("first-start"), FIRST_FOLDER)

    def test_5_reinstall_elsewhere_over_the_running_program_replaces_the_old_one(self):
        # As if an older version were installed.
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "0.9.0.0", "/f")
        self.assertTrue(self.running_programs())
        self.assertEqual(self.install("/AllUsers", "/D=" + SECOND_FOLDER), 0)
        self.assertEqual(self.running_programs(), [], "the running program was not closed")
        self.assertFalse(os.path.exists(unix_path(FIRST_FOLDER)), "the old folder stayed")
        self.assert_installed_in(SECOND_FOLDER)
        self.wait_for_module(self.start_from_shortcut("second-start"), SECOND_FOLDER)

    def test_6_silent_uninstall_of_the_running_program_leaves_nothing_behind(self):
        self.assertTrue(self.running_programs())
        result = self.uninstall_quietly(UNINSTALL_KEY)
        self.assertEqual(result.returncode, 0)
        self.wait_for_wine()
        self.assertEqual(self.running_programs(), [])

        self.assert_prefix_as_before()

    def user_folders(self):
        """The user's AppData folder, Start menu programs and Desktop, in the prefix."""
        local = self.wine("cmd", "/c", "echo %LOCALAPPDATA%").stdout.decode().strip()
        user = local.split("\\")[2] if local.count("\\") >= 2 else "root"
        appdata = rf"C:\users\{user}\AppData"
        return (appdata, appdata + r"\Roaming\Microsoft\Windows\Start Menu\Programs",
                rf"C:\users\{user}\Desktop")

    def test_7_for_the_user_alone_with_a_desktop_shortcut(self):
        appdata, programs, desktop = self.user_folders()
        folder = appdata + r"\Local\Programs\Lintuvo"
        self.assertEqual(self.install("/CurrentUser", "/DesktopShortcut"), 0)
        self.assert_installed_in(folder, USER_UNINSTALL_KEY, programs, "/CurrentUser", desktop)
        # Neither the setup nor its uninstaller asks Windows for elevation: their manifests
        # run them as they are started (wine has no UAC to show it).
        for program in [SETUP] + [os.path.join(unix_path(folder), name)
                                  for name in ["Uninstall.exe", "Uninstall.dat"]]:
            with open(program, "rb") as f:
                levels = re.findall(rb'requestedExecutionLevel level="(\w+)"', f.read())
            self.assertEqual(levels, [b"asInvoker"], program)
        self.assertFalse(os.path.exists(unix_path(SHORTCUT)))
        self.assertFalse(os.path.exists(unix_path(FIRST_FOLDER)))
        added = set(self.registry()) - set(self.registry_before)
        key = USER_UNINSTALL_KEY.replace("HKCU", "HKEY_CURRENT_USER", 1)
        # A fresh account has no per-user entries yet: the folder of entries comes with it.
        parent = key.rsplit("\\", 1)[0]
        self.assertEqual(added, {key} | ({parent} - set(self.registry_before)))

        self.wait_for_module(self.start_from_shortcut("user-start", desktop + r"\Lintuvo.lnk"),
                             folder)
        self.assertEqual(self.uninstall_quietly(USER_UNINSTALL_KEY).returncode, 0)
        self.wait_for_wine()
        self.assertEqual(self.running_programs(), [])
        self.assert_prefix_as_before()

    def test_8_the_uninstaller_alone_removes_the_installation_it_belongs_to(self):
        # Run from its folder without arguments, as a user opens it, for each kind.
        for args, folder in [(["/CurrentUser"], None), (["/AllUsers"], FIRST_FOLDER)]:
            self.assertEqual(self.install(*args), 0)
            key = UNINSTALL_KEY if folder else USER_UNINSTALL_KEY
            location = self.uninstall_entry(key)["InstallLocation"][1]
            result = self.wine(location + r"\Uninstall.exe", "/S")
            self.assertEqual(result.returncode, 0)
            self.assert_uninstalled(key, location)
            self.wait_for_wine()
        self.assert_prefix_as_before()

    # ---- the folder's path: made absolute once, and only what the setup made is ever deleted

    def with_drive_d(self):
        """Drive D: of the prefix mapped to a folder of the test's own, with the input method's
        folder on drive C (its module's bytes are compared after every case); both go again
        at the end. Returns D:'s folder."""
        drive_d = os.path.join(os.getcwd(), "drive_d")
        shutil.rmtree(drive_d, ignore_errors=True)
        os.makedirs(drive_d)
        link = os.path.join(PREFIX, "dosdevices", "d:")
        os.symlink(drive_d, link)
        folder = unix_path(INPUT_METHOD_FOLDER)
        os.makedirs(folder)
        with open(os.path.join(folder, "govcapi.dll"), "wb") as f:
            f.write(b"the input method's own voice module")
        self.addCleanup(self.without_drive_d)
        return drive_d

    def without_drive_d(self):
        link = os.path.join(PREFIX, "dosdevices", "d:")
        if os.path.lexists(link):
            os.remove(link)
        shutil.rmtree(unix_path(INPUT_METHOD_FOLDER), ignore_errors=True)

    def assert_prefix_as_before_without_drive_d(self):
        self.assertEqual(self.contents(), {"govcapi.dll": b"the input method's own voice module"})
        self.without_drive_d()
        self.assert_prefix_as_before()

    def assert_installed_then_removed(self, case, args, unix_folder, location, cwd=None):
        contents = self.contents()
        self.assertEqual(self.install(*args, cwd=cwd), 0, case)
        self.assertEqual(sorted(os.listdir(unix_folder)), INSTALLED_FILES, case)
        self.assertEqual(self.contents(), contents, case)
        key = USER_UNINSTALL_KEY if "/CurrentUser" in args else UNINSTALL_KEY
        if location.isascii():
            self.assertEqual(self.uninstall_entry(key)["InstallLocation"][1], location, case)
            self.assertEqual(self.uninstall_quietly(key).returncode, 0, case)
        else:  # reg's console output shows ASCII alone: the uninstaller run by its own path
            mode = "/CurrentUser" if key == USER_UNINSTALL_KEY else "/AllUsers"
            uninstall = self.wine(location + "\\Uninstall.exe", mode, "/S")
            self.assertEqual(uninstall.returncode, 0, case)
        self.assertFalse(os.path.exists(unix_folder), case)
        self.wait_for_wine()
        self.assertEqual(self.contents(), contents, case)

    def test_paths_1_a_folder_not_fully_given_is_the_current_folders_or_refused(self):
        drive_d = self.with_drive_d()
        # Started on D:, as from a USB stick or a script there: "\going32" is D:'s.
        self.assert_installed_then_removed(r"\going32 from D:", ["/CurrentUser", r"/D=\going32"],
                                           os.path.join(drive_d, "going32"), r"D:\going32",
                                           cwd=drive_d)
        self.assert_installed_then_removed("relative from D:", ["/CurrentUser", "/D=Lintuvo"],
                                           os.path.join(drive_d, "Lintuvo"), r"D:\Lintuvo",
                                           cwd=drive_d)
        # A write that fails there is cleaned up there, and only what the setup made goes.
        blocked = os.path.join(drive_d, "going32", "govcapi.dll")
        os.makedirs(blocked)
        remove = self.earlier_release(USER_UNINSTALL_KEY, r"D:\going32")
        self.assert_refused(r"write error: \going32 from D:", "/CurrentUser", r"/D=\going32",
                            code=29, cwd=drive_d)
        remove()
        self.assertEqual(os.listdir(os.path.join(drive_d, "going32")), ["govcapi.dll"])
        self.assertEqual(os.listdir(blocked), [])
        shutil.rmtree(os.path.join(drive_d, "going32"))
        # Relative to a drive's own current folder: what that is, the setup cannot know.
        for case in ["C:going32", "D:going32", "D:"]:
            self.assert_refused(f"drive-relative: {case}", "/CurrentUser", "/D=" + case, code=2,
                                cwd=drive_d)
        self.assertEqual(os.listdir(drive_d), [])
        self.assert_prefix_as_before_without_drive_d()

    def test_paths_2_a_folder_past_the_path_limit_is_refused_at_once(self):
        self.with_drive_d()
        # The longest path inside is the folder's with its probe file, "~lintuvo-setup.tmp".
        for length in [241, 259, 260, 300, 1000]:
            folder = "C:\\" + "a" * (length - 3)
            for mode in ["/CurrentUser", "/AllUsers"]:
                self.assert_refused(f"{length} characters {mode}", mode, "/D=" + folder,
                                    code=206)
        folder = "C:\\" + "a" * 237
        self.assert_installed_then_removed("240 characters", ["/CurrentUser", "/D=" + folder],
                                           unix_path(folder), folder)
        self.assert_prefix_as_before_without_drive_d()

    def test_paths_3_other_names_of_the_input_methods_folder_are_judged_as_windows_does(self):
        self.with_drive_d()
        # CompareStringOrdinal, as NTFS, folds no dotless i into an i: "goıng32" is a folder of
        # its own, and installs as any other.
        dotless = "C:\\go\u0131ng32"
        self.assert_installed_then_removed("dotless i", ["/CurrentUser", "/D=" + dotless],
                                           unix_path(dotless), dotless)
        self.assertEqual(os.listdir(unix_path(INPUT_METHOD_FOLDER)), ["govcapi.dll"])
        self.assert_prefix_as_before_without_drive_d()

    def test_paths_4_a_folder_of_the_other_kind_of_installation_is_refused(self):
        self.with_drive_d()
        shared = r"C:\Shared"
        self.assertEqual(self.install("/AllUsers", "/D=" + shared), 0)
        entry = self.uninstall_entry()
        for case in [shared, shared + r"\Inner", r"C:\SHARED\."]:
            self.assert_refused(f"for everyone's: {case}", "/CurrentUser", "/D=" + case, code=2)
            self.assertEqual(self.uninstall_entry(), entry)
        self.assertEqual(self.uninstall_quietly(UNINSTALL_KEY).returncode, 0)
        self.wait_for_wine()
        self.assertEqual(self.install("/CurrentUser", "/D=" + shared), 0)
        self.assert_refused("for one user's", "/AllUsers", "/D=" + shared, code=2)
        self.assertEqual(self.uninstall_quietly(USER_UNINSTALL_KEY).returncode, 0)
        self.wait_for_wine()
        self.assert_prefix_as_before_without_drive_d()

    # ---- a family's own files: never overwritten, never removed

    def user_folder(self):
        """The prefix user's profile folder, C:\\users\\<name>."""
        local = self.wine("cmd", "/c", "echo %LOCALAPPDATA%").stdout.decode().strip()
        return "\\".join(local.split("\\")[:3])

    def temp_folder(self):
        return self.wine("cmd", "/c", "echo %TEMP%").stdout.decode().strip()

    def put_family_files(self, folder, files=FAMILY_FILES):
        os.makedirs(unix_path(folder), exist_ok=True)
        for name, data in files.items():
            with open(unix_path(folder + "\\" + name), "wb") as f:
                f.write(data)
        self.addCleanup(self.remove_family_files, folder, files)

    def remove_family_files(self, folder, files):
        for name in files:
            path = unix_path(folder + "\\" + name)
            if os.path.exists(path):
                os.remove(path)

    def assert_family_files(self, folder, files=FAMILY_FILES, case=""):
        for name, data in files.items():
            path = unix_path(folder + "\\" + name)
            self.assertTrue(os.path.exists(path), f"{case}: {folder}\\{name} is gone")
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, f"{case}: {folder}\\{name} was changed")

    def test_paths_5_a_folder_holding_a_familys_files_gets_lintuvo_in_a_folder_of_its_own(self):
        user, temp = self.user_folder(), self.temp_folder()
        desktop = user + r"\Desktop"
        # A shortcut of the family's own, which the setup did not make.
        shortcut = {"Lintuvo.lnk": b"the family's own shortcut"}
        self.put_family_files(desktop, shortcut)
        for folder in [user + r"\Documents", temp, user, r"C:\Kids"]:
            self.put_family_files(folder)
            for mode, key in [("/CurrentUser", USER_UNINSTALL_KEY), ("/AllUsers", UNINSTALL_KEY)]:
                case = f"{folder} {mode}"
                self.assertEqual(self.install(mode, "/D=" + folder), 0, case)
                location = self.uninstall_entry(key)["InstallLocation"][1]
                self.assertEqual(location, folder + r"\Lintuvo", case)
                self.assertEqual(sorted(os.listdir(unix_path(location))), INSTALLED_FILES, case)
                self.assert_family_files(folder, case=case)
                self.assert_family_files(desktop, shortcut, case)
                # A second install, by the folder given or by the one it chose, is an upgrade.
                for again in [folder, location]:
                    self.assertEqual(self.install(mode, "/D=" + again), 0, f"{case} {again}")
                    self.assertEqual(self.uninstall_entry(key)["InstallLocation"][1], location)
                    self.assert_family_files(folder, case=case)
                self.assertEqual(self.uninstall_quietly(key).returncode, 0, case)
                self.wait_for_wine()
                self.assert_family_files(folder, case=case)
                self.assert_family_files(desktop, shortcut, case)
        self.remove_family_files(desktop, shortcut)
        for folder in [user + r"\Documents", temp, user, r"C:\Kids"]:
            self.remove_family_files(folder, FAMILY_FILES)
        os.rmdir(unix_path(r"C:\Kids"))
        self.assert_prefix_as_before()

    def test_paths_6_a_lintuvo_folder_of_the_familys_is_refused(self):
        self.addCleanup(shutil.rmtree, unix_path(r"C:\Kids"), ignore_errors=True)
        self.put_family_files(r"C:\Kids", {"photo.jpg": b"a photo"})
        self.put_family_files(r"C:\Kids\Lintuvo", {"README.txt": b"our own notes"})
        for mode in ["/CurrentUser", "/AllUsers"]:
            self.assert_refused(f"family's Lintuvo folder {mode}", mode, r"/D=C:\Kids", code=2)
        self.assert_family_files(r"C:\Kids\Lintuvo", {"README.txt": b"our own notes"})

    def test_paths_7_the_uninstaller_removes_only_what_is_as_the_setup_wrote_it(self):
        user = self.user_folder()
        desktop = user + r"\Desktop"
        programs = user + r"\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"
        folder = r"C:\Kids\Lintuvo"
        self.addCleanup(shutil.rmtree, unix_path(r"C:\Kids"), ignore_errors=True)
        self.assertEqual(self.install("/CurrentUser", "/DesktopShortcut", "/D=" + folder), 0)
        # The family changes the read-me, adds a file of its own and points the desktop
        # shortcut elsewhere: all three stay, and the folder holding them.
        changed = {"README.txt": b"our notes on top of the read-me"}
        own = {"drawing.txt": b"a child's drawing"}
        self.put_family_files(folder, changed)
        self.put_family_files(folder, own)
        shortcut = {"Lintuvo.lnk": b"now pointing at a game"}
        self.put_family_files(desktop, shortcut)
        # Installed again over it: refused, as the read-me is no longer the setup's.
        self.assert_refused("a changed read-me", "/CurrentUser", "/D=" + folder, code=2)
        self.assertEqual(self.uninstall_quietly(USER_UNINSTALL_KEY, folder_stays=True).returncode,
                         0)
        self.wait_for_wine()
        self.assertEqual(sorted(os.listdir(unix_path(folder))), ["README.txt", "drawing.txt"])
        self.assert_family_files(folder, changed)
        self.assert_family_files(folder, own)
        self.assert_family_files(desktop, shortcut)
        self.assertFalse(os.path.exists(unix_path(programs + r"\Lintuvo.lnk")))
        # The family's desktop shortcut stays where it is when one is asked for again; the
        # folder, which holds the family's files now, gets Lintuvo in a folder inside it.
        self.assertEqual(self.install("/CurrentUser", "/DesktopShortcut", "/D=" + folder), 0)
        self.assert_family_files(desktop, shortcut)
        inner = folder + r"\Lintuvo"
        self.assertEqual(self.uninstall_entry(USER_UNINSTALL_KEY)["InstallLocation"][1], inner)
        self.assertNotIn(desktop + r"\Lintuvo.lnk", self.record(inner))
        self.assertEqual(self.uninstall_quietly(USER_UNINSTALL_KEY).returncode, 0)
        self.wait_for_wine()
        self.assert_family_files(desktop, shortcut)
        self.assertEqual(sorted(os.listdir(unix_path(folder))), ["README.txt", "drawing.txt"])
        self.remove_family_files(desktop, shortcut)
        shutil.rmtree(unix_path(r"C:\Kids"))
        self.assert_prefix_as_before()

    def test_paths_8_the_winget_manifest_says_what_the_setup_does(self):
        def load(name):
            with open(os.path.join(WINGET, name), encoding="utf-8") as f:
                return yaml.safe_load(f)
        version = load("Vorkasi.Lintuvo.yaml")
        manifest = load("Vorkasi.Lintuvo.installer.yaml")
        locale = load("Vorkasi.Lintuvo.locale.zh-TW.yaml")
        self.assertEqual(version["DefaultLocale"], locale["PackageLocale"])
        self.assertEqual(manifest["InstallerType"], "nullsoft")
        with open(SETUP, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest().upper()
        switches = manifest["InstallerSwitches"]
        [apps] = manifest["AppsAndFeaturesEntries"]
        roots = {"user": USER_UNINSTALL_KEY, "machine": UNINSTALL_KEY}
        self.assertEqual(sorted(i["Scope"] for i in manifest["Installers"]), sorted(roots))
        # For everyone, the setup starts itself again elevated (InstallerElevationTest).
        self.assertEqual({i["Scope"]: i.get("ElevationRequirement")
                          for i in manifest["Installers"]},
                         {"user": None, "machine": "elevatesSelf"})
        for installer in manifest["Installers"]:
            scope = installer["Scope"]
            self.assertEqual(installer["InstallerSha256"], digest, scope)
            # As winget runs it: silently, its scope's switch, the folder it was asked for.
            folder = rf"C:\Winget {scope}"
            args = (switches["Silent"].split() + installer["InstallerSwitches"]["Custom"].split()
                    + [switches["InstallLocation"].replace("<INSTALLPATH>", folder)])
            self.assertEqual(self.wine(SETUP, *args).returncode, 0, scope)
            key = roots[scope]
            entry = self.uninstall_entry(key)
            self.assertIsNotNone(entry, scope)
            other = roots["user" if scope == "machine" else "machine"]
            self.assertIsNone(self.uninstall_entry(other), scope)
            self.assertEqual(key.rsplit("\\", 1)[1], apps["ProductCode"])
            for name in ["DisplayName", "Publisher", "DisplayVersion"]:
                self.assertEqual(entry[name][1], str(apps[name]), f"{scope} {name}")
            self.assertEqual(entry["InstallLocation"][1], folder)
            self.assertEqual(self.uninstall_quietly(key).returncode, 0, scope)
            self.wait_for_wine()
        # Each expected code is what the setup ends with in its case; cancelling, on the
        # language dialog, as a person does it.
        expected = {row["InstallerReturnCode"]: row["ReturnResponse"]
                    for row in manifest["ExpectedReturnCodes"]}
        self.assertEqual(expected, {CANCELLED: "cancelledByUser", REFUSED: "invalidParameter",
                                    206: "invalidParameter", PROGRAM_RUNNING: "packageInUse"})
        self.assert_refused("winget: refused", "/S", "/D=" + INPUT_METHOD_FOLDER, code=REFUSED)
        self.assert_refused("winget: too long", "/S", "/D=C:\\" + "a" * 300, code=206)
        refusing = self.start_refusing_program("winget-refusing-program-ready")
        try:
            self.assert_refused("winget: in use", "/S", r"/D=C:\Winget", code=PROGRAM_RUNNING)
        finally:
            self.end_refusing_program(refusing)
        setup = subprocess.Popen(["wine", SETUP], env=self.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: setup.poll() is None and setup.kill())
        self.press(self.wait_for_window("^Lintuvo$", setup), "Escape")
        self.assertEqual(setup.wait(timeout=60), CANCELLED)
        self.wait_for_wine()
        self.assert_prefix_as_before()

    def answer_box(self, program, words):
        """Waits for the message box of the program started, checks that it says the words,
        answers it and returns the program's exit code."""
        # The box's window first, as the display shows it; then what it says.
        box = self.wait_for_window("^Lintuvo$", program)
        deadline = time.monotonic() + 60
        while not any(words in text for text in self.texts_of("Lintuvo")):
            self.assertLess(time.monotonic(), deadline, f"no message saying {words}")
            self.assertIsNone(program.poll(), "it ended without a message")
            time.sleep(0.5)
        self.press(box, "Return")
        return program.wait(timeout=60)

    def test_paths_9_the_uninstaller_says_why_it_stops_and_removes_nothing(self):
        self.assertEqual(self.install("/CurrentUser", r"/D=C:\Kept"), 0)
        self.addCleanup(shutil.rmtree, unix_path(r"C:\Kept"), ignore_errors=True)
        uninstaller = r"C:\Kept\Uninstall.exe"
        record = self.record(r"C:\Kept")
        def as_installed(case):
            self.assertEqual(self.record(r"C:\Kept"), record, case)
            for path, state in record.items():
                self.assertEqual(self.file_state(path), state, f"{case}: {path}")
            self.assertIsNotNone(self.uninstall_entry(USER_UNINSTALL_KEY), case)
        # What it does not understand, in Chinese first, and silently the code alone.
        for args in [["/Quiet"], ["_?=C:\\users"]]:
            run = subprocess.Popen(["wine", uninstaller, *args], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.assertEqual(self.answer_box(run, "沒有移除任何東西"), REFUSED, args)
            as_installed(args)
            self.assertEqual(self.wine(uninstaller, "/S", *args).returncode, REFUSED, args)
            as_installed(args)
        # No Temp folder of the user's to run from: the process's missing, the account's too,
        # and none under the local application data.
        env = dict(TEMP=r"C:\gone", TMP=r"C:\gone")
        temp = self.temp_folder()
        local_temp = unix_path(self.user_folder() + r"\AppData\Local\Temp")
        set_aside = os.path.isdir(local_temp)
        if set_aside:
            os.rename(local_temp, local_temp + ".aside")
        for name in ["TEMP", "TMP"]:
            self.wine("reg", "add", r"HKCU\Environment", "/v", name, "/d", r"C:\gone", "/f")
        try:
            run = subprocess.Popen(["wine", uninstaller, "/S"], env=dict(self.env, **env),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.assertEqual(run.wait(timeout=120), 242)
            as_installed("no Temp folder")
            run = subprocess.Popen(["wine", uninstaller], env=dict(self.env, **env),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.assertEqual(self.answer_box(run, "暫存資料夾"), 242)
            as_installed("no Temp folder")
        finally:
            for name in ["TEMP", "TMP"]:
                self.wine("reg", "add", r"HKCU\Environment", "/v", name, "/d", temp, "/f")
            # Back before the steps below: since Wine 10 it is the user's Temp folder itself.
            if set_aside:
                os.rename(local_temp + ".aside", local_temp)
        # Its uninstaller gone or emptied.
        dat = unix_path(r"C:\Kept\Uninstall.dat")
        with open(dat, "rb") as f:
            kept = f.read()
        for fault in [b"", None]:
            if fault is None:
                os.remove(dat)
            else:
                with open(dat, "wb") as f:
                    f.write(fault)
            self.assertEqual(self.wine(uninstaller, "/S").returncode, 243)
            run = subprocess.Popen(["wine", uninstaller], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.assertEqual(self.answer_box(run, "Uninstall.dat"), 243)
            self.assertIsNotNone(self.uninstall_entry(USER_UNINSTALL_KEY))
        with open(dat, "wb") as f:
            f.write(kept)
        as_installed("Uninstall.dat back")
        self.assertEqual(self.uninstall_quietly(USER_UNINSTALL_KEY).returncode, 0)
        self.wait_for_wine()
        self.assert_prefix_as_before()

    # ---- elevation, through the stand-in setup: the answers of its seam come from
    # LINTUVO_ELEVATED and LINTUVO_UAC, and what it asked goes to LINTUVO_ELEVATION_LOG

    def asking(self, elevated, declined=False):
        """The environment of a run as elevated or not, with a fresh log of what it asks."""
        self.log = os.path.join(self.log_folder, "elevation.log")
        if os.path.exists(self.log):
            os.remove(self.log)
        env = {"LINTUVO_ELEVATED": "1" if elevated else "0",
               "LINTUVO_ELEVATION_LOG": "Z:" + self.log}
        if declined:
            env["LINTUVO_UAC"] = "decline"
        return env

    def asked(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def run_uninstaller(self, key, env):
        entry = self.uninstall_entry(key)
        program, arguments = entry["QuietUninstallString"][1][1:].split('" ', 1)
        return self.wine(program, *arguments.split(), **env).returncode

    def test_elevation_1_for_the_user_alone_nothing_asks(self):
        # Without an administrator's rights /S alone is for the user alone too.
        for elevated, args in [(False, []), (False, ["/CurrentUser"]), (True, ["/CurrentUser"])]:
            env = self.asking(elevated)
            self.assertEqual(self.wine(SETUP, "/S", *args, **env).returncode, 0, args)
            self.assertIsNone(self.uninstall_entry(UNINSTALL_KEY), args)
            self.assertEqual(self.run_uninstaller(USER_UNINSTALL_KEY, env), 0, args)
            self.wait_for_wine()
            self.assertEqual(self.asked(), [], args)
        self.assert_prefix_as_before()

    def test_elevation_2_for_everyone_the_setup_and_its_uninstaller_start_again_elevated(self):
        folder = r"C:\Everyone"
        args = ["/S", "/AllUsers", "/DesktopShortcut", "/D=" + folder]
        # The user says no: nothing is done, and the setup ends as cancelled.
        env = self.asking(False, declined=True)
        self.assertEqual(self.wine(SETUP, *args, **env).returncode, CANCELLED)
        [line] = self.asked()
        self.assertRegex(line, r"^elevated .*\\Lintuvo-stand-in-elevation-setup\.exe /S "
                               r"/AllUsers /Elevated /Language=[0-9]+ /DesktopShortcut "
                               r"/D=C:\\Everyone$")
        self.assertIsNone(self.uninstall_entry(UNINSTALL_KEY))
        self.assertFalse(os.path.exists(unix_path(folder)))
        # The user says yes: the elevated setup installs for everyone, asking nothing more.
        env = self.asking(False)
        self.assertEqual(self.wine(SETUP, *args, **env).returncode, 0)
        self.assertEqual(len(self.asked()), 1)
        self.assertEqual(self.uninstall_entry(UNINSTALL_KEY)["InstallLocation"][1], folder)
        self.assertTrue(os.path.exists(unix_path(r"C:\users\Public\Desktop\Lintuvo.lnk")))
        # Elevated already, it asks nothing; an upgrade then.
        env = self.asking(True)
        self.assertEqual(self.wine(SETUP, *args, **env).returncode, 0)
        self.assertEqual(self.asked(), [])
        # Everyone's entry's uninstaller: declined, everything stays; allowed, all goes.
        env = self.asking(False, declined=True)
        self.assertEqual(self.run_uninstaller(UNINSTALL_KEY, env), CANCELLED)
        self.assertEqual(self.asked(), [rf"elevated {folder}\Uninstall.exe /S /AllUsers"])
        self.assertEqual(sorted(os.listdir(unix_path(folder))), INSTALLED_FILES)
        self.assertIsNotNone(self.uninstall_entry(UNINSTALL_KEY))
        env = self.asking(False)
        self.assertEqual(self.run_uninstaller(UNINSTALL_KEY, env), 0)
        self.assertEqual(len(self.asked()), 1)
        self.assert_uninstalled(UNINSTALL_KEY, folder)
        self.wait_for_wine()
        self.assert_prefix_as_before()

    def test_elevation_3_the_last_page_starts_lintuvo_as_the_signed_in_user(self):
        folder = r"C:\Chosen"
        for elevated in [True, False]:
            env = self.asking(elevated)
            entry = UNINSTALL_KEY if elevated else USER_UNINSTALL_KEY
            self.install_and_start_from_the_last_page(folder, entry, **env)
            self.assertEqual(self.asked(), [rf"as-user {folder}\Lintuvo.exe from elevated "
                                            + ("1" if elevated else "0")])
            self.assertEqual(self.run_uninstaller(entry, env), 0)
            self.wait_for_wine()
        self.assert_prefix_as_before()

    def test_elevation_4_interactively_for_everyone_the_pages_go_on_elevated(self):
        folder = r"C:\Everyone"
        env = self.asking(False)
        setup = subprocess.Popen(["wine", SETUP, "/AllUsers", "/D=" + folder],
                                 env=dict(self.env, **env), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: setup.poll() is None and setup.kill())
        # The language is asked once; the elevated setup goes on from the options page.
        self.press(self.wait_for_window("^Lintuvo$", setup), "Return")
        window = self.wait_for_window("^Lintuvo (Setup|安裝)$", setup)
        [line] = self.asked()
        self.assertRegex(line, r"^elevated .*\.exe /AllUsers /Elevated /Language=[0-9]+ "
                               r"/D=C:\\Everyone$")
        self.press(window, "Return")  # the options page's Next
        self.finish_and_wait_for_lintuvo(setup, window, folder, UNINSTALL_KEY)
        self.assertEqual(self.asked()[1:], [rf"as-user {folder}\Lintuvo.exe from elevated 1"])
        self.assertEqual(self.run_uninstaller(UNINSTALL_KEY, self.asking(True)), 0)
        self.wait_for_wine()
        self.assert_prefix_as_before()

    # ---- interactively, as a parent goes through the pages with the keyboard

    def windows(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               capture_output=True, text=True).stdout.split()
        return [int(w) for w in found]

    def wait_for_window(self, title, setup, limit=60):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            found = self.windows(title)
            if found:
                return found[0]
            self.assertIsNone(setup.poll(), f"the setup ended, waiting for {title}")
            time.sleep(0.2)
        self.fail(f"waited {limit} s for {title}")

    def press(self, window, *keys):
        """Types the keys into the window; what they did, the caller checks. A key that closes
        the window may leave its release no window to go to: Wine 10 destroys a message box's X
        window as soon as the box has read the press (Wine 8 still has it then), and xdotool,
        sending the release there, fails. Only a window still there that refused the keys is a
        failure. (No window manager runs on the test's display, so none is asked to activate
        the window: the keys reach Wine, which hands them to the window that has its focus.)"""
        typed = subprocess.run(["xdotool", "key", "--window", str(window), *keys],
                               capture_output=True, timeout=10)
        if typed.returncode != 0:
            self.assertFalse(self.window_exists(window), typed.stderr.decode("utf-8", "replace"))
        time.sleep(0.7)

    def window_exists(self, window):
        return subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True,
                              timeout=10).returncode == 0

    def texts_of(self, title):
        """Every text of the dialog windows bearing the title, through ReadMessageBox."""
        done = self.wine(READ_MESSAGE_BOX, title, timeout=60)
        return done.stdout.decode("utf-8", "replace").splitlines() if done.returncode == 0 else []

    def start_interactive(self, folder, *args, **env):
        setup = subprocess.Popen(["wine", SETUP, *args, "/D=" + folder], env=dict(self.env, **env),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: setup.poll() is None and setup.kill())
        # The language, then the welcome, the licence and the options pages, each with Enter.
        self.press(self.wait_for_window("^Lintuvo$", setup), "Return")
        window = self.wait_for_window("^Lintuvo (Setup|安裝)$", setup)
        title = subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True,
                               text=True).stdout.strip()
        for _ in range(3):
            self.press(window, "Return")
        return setup, window, title

    def test_9_interactively_the_input_methods_folder_is_refused_with_a_message(self):
        files, contents = self.files(), self.contents()
        setup, window, title = self.start_interactive(INPUT_METHOD_FOLDER)
        # Twice: answering the box returns to the folder page, whose Next refuses the folder again.
        for attempt in ["first", "second"]:
            self.press(window, "Return")  # the folder page's Next
            deadline = time.monotonic() + 30
            while not any("going32" in text for text in self.texts_of(title)):
                self.assertLess(time.monotonic(), deadline,
                                f"no message about the folder, {attempt}")
                time.sleep(0.5)
            self.assertIsNone(setup.poll(), "the setup ended instead of asking for another folder")
            boxes = [w for w in self.windows("^" + title + "$") if w != window]
            self.assertEqual(len(boxes), 1, "one message box")
            self.press(boxes[0], "Return")
            deadline = time.monotonic() + 30
            while any("going32" in text for text in self.texts_of(title)):
                self.assertLess(time.monotonic(), deadline, f"the box stayed, {attempt}")
                time.sleep(0.5)
            self.assertIsNone(setup.poll(), "the setup ended when the box was answered")
        # Back on the folder page; cancelling there leaves nothing.
        self.press(window, "Escape")
        self.press(window, "Return")  # yes, quit
        self.assertNotEqual(setup.wait(timeout=60), 0)
        self.wait_for_wine()
        self.assertEqual(sorted(self.files() ^ files), [])
        self.assertEqual(self.contents(), contents)
        self.assertIsNone(self.uninstall_entry())

    def install_and_start_from_the_last_page(self, folder, key, *args, **env):
        """The setup through its pages up to the folder page, then on to the end."""
        setup, window, _ = self.start_interactive(folder, *args, **env)
        self.finish_and_wait_for_lintuvo(setup, window, folder, key)

    def finish_and_wait_for_lintuvo(self, setup, window, folder, key):
        """From the folder page on: installed, then Finish with "Start Lintuvo" ticked, until
        Lintuvo runs."""
        self.press(window, "Return")  # the folder page's Next: the files go in
        deadline = time.monotonic() + 120
        while not os.path.exists(unix_path(folder + r"\Installed.txt")) or \
                self.uninstall_entry(key) is None:
            self.assertLess(time.monotonic(), deadline, "not installed")
            time.sleep(0.5)
        time.sleep(2)
        self.press(window, "Return")  # Finish, with "Start Lintuvo" ticked
        self.assertEqual(setup.wait(timeout=60), 0)
        deadline = time.monotonic() + 60
        while not self.running_programs():
            self.assertLess(time.monotonic(), deadline, "Lintuvo was not started")
            time.sleep(0.2)

    def test_9_interactively_the_last_page_starts_lintuvo(self):
        # For the user alone, which no Wine asks to elevate (Wine 10 gives an administrator's
        # programs the limited token, and its options page offers that scope first); the last
        # page of an elevated setup is the elevation tests' part.
        folder = r"C:\Chosen"
        self.install_and_start_from_the_last_page(folder, USER_UNINSTALL_KEY, "/CurrentUser")
        self.assert_installed_in(folder, USER_UNINSTALL_KEY, self.user_folders()[1], "/CurrentUser")
        self.assertEqual(self.uninstall_quietly(USER_UNINSTALL_KEY).returncode, 0)
        self.wait_for_wine()
        self.assert_prefix_as_before()

    def test_9_interactively_the_uninstaller_returns_with_everything_gone(self):
        self.assertEqual(self.install("/CurrentUser"), 0)
        entry = self.uninstall_entry(USER_UNINSTALL_KEY)
        location = entry["InstallLocation"][1]
        program, arguments = entry["UninstallString"][1][1:].split('" ', 1)
        uninstall = subprocess.Popen(["wine", program, *arguments.split()], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: uninstall.poll() is None and uninstall.kill())
        # The language (a silent install saved none), the confirmation page's Uninstall, then
        # Close once the files are gone.
        self.press(self.wait_for_window("^Lintuvo$", uninstall), "Return")
        window = self.wait_for_window("^Lintuvo (Uninstall|解除安裝) ?$", uninstall)
        self.press(window, "Return")
        deadline = time.monotonic() + 120
        while os.path.exists(unix_path(location)):
            self.assertLess(time.monotonic(), deadline, "not uninstalled")
            self.assertIsNone(uninstall.poll(), "returned before the user closed it")
            time.sleep(0.5)
        time.sleep(2)
        self.press(window, "Return")
        self.assertEqual(uninstall.wait(timeout=60), 0)
        self.assert_uninstalled(USER_UNINSTALL_KEY, location)
        self.wait_for_wine()
        self.assert_prefix_as_before()


def print_exit_codes():
    width = max(len(case) for case, _ in EXIT_CODES)
    print(f"\n{'case':<{width}}  exit code")
    for case, code in EXIT_CODES:
        print(f"{case:<{width}}  {code}")


if __name__ == "__main__":
    PREFIX, SETUP, STAGE, SCRIPTS, REFUSING, READ_MESSAGE_BOX, WINGET = sys.argv[1:8]
    PREFIX = os.path.realpath(PREFIX)
    try:
        unittest.main(argv=sys.argv[:1] + sys.argv[8:], verbosity=2, failfast=True)
    finally:
        if EXIT_CODES:
            print_exit_codes()
