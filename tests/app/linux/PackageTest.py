#!/usr/bin/python3
"""The Debian package, made from the source tree as a packager makes it (dpkg-buildpackage), twice,
in two folders of different names, with other file times, time zone, locale and umask: both builds
give the same bytes. Then checked as Debian checks packages, installed into a scratch root, run from
its menu entry and purged again.

The scratch root has its own dpkg database, so the real system is never touched. The installed
program runs on the X display in $DISPLAY with the logging fixture module as its voice: in place of
the packaged module and in the program's current directory, so that the test holds wherever the
program looks for drive C.

Usage: PackageTest.py SOURCE_DIR LOGGING_VOICE_MODULE SEND_CLOSE_REQUEST
"""

import glob
import io
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import TICK_PATIENCE, WELCOME, VoiceLog, reading, xdotool  # noqa: E402
from source_tree import copy_tree, source_files  # noqa: E402

SOURCE = MODULE = CLOSER = None
APP_ID = "org.lintuvo.Lintuvo"
COUNT_UP = (132, 465)
# Two builds that should not be able to tell each other apart by anything but their folders.
# (folder, name, environment, umask, file times: None to keep the source tree's)
BUILDS = (("first", "lintuvo", {"TZ": "UTC", "LC_ALL": "C.UTF-8"}, 0o022, None),
          ("second/deeper", "lintuvo-again", {"TZ": "Asia/Taipei", "LC_ALL": "C"}, 0o002,
           1_000_000_000))


def run(*args, **kwargs):
    kwargs.setdefault("timeout", 120)
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs)


def as_root(args):
    """dpkg unpacks files as root:root; a normal user gets there through fakeroot."""
    return args if os.geteuid() == 0 else ["fakeroot", *args]


def policy_version(text):
    return tuple(int(n) for n in text.split("."))[:3]


def newest_policy_lintian_knows():
    with open("/usr/share/lintian/data/debian-policy/releases.json", encoding="utf-8") as f:
        return max(policy_version(r["version"]) for r in json.load(f)["releases"])


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


# What a developer's tree holds besides its source after the presets' builds, scripts/run and
# scripts/test, and an earlier package build in the tree itself: the first build is made amid it.
LEFT_IN_THE_TREE = ("build/linux/CMakeCache.txt", "build/windows/wineprefix/system.reg",
                    "out/lintuvo.png", ".git/HEAD", "obj-i686-linux-gnu/CMakeCache.txt")
# Tags of a newer lintian that ask for what an older Debian this same tree builds on needs; only
# as the pedantic opinions they are (P:). The tag, why the package keeps what it names.
CONTRADICTED_BY_AN_OLDER_DEBIAN = {
    "package-uses-old-debhelper-compat-version":
        "Debian 12's debhelper (13.11) has no debhelper-compat 14",
    "redundant-rules-requires-root-no-field":
        "Debian 12's dpkg (1.21) needs the field to build without root or fakeroot",
    "redundant-priority-optional-field":
        "the lintian of Debian 12 and 13 asks for the field (recommended-field)",
}


def contradicted_opinion(line):
    """Whether a line of lintian's is one of the pedantic tags an older Debian contradicts."""
    tag = re.match(r"P: [^:]+: (\S+)", line)
    return tag is not None and tag.group(1) in CONTRADICTED_BY_AN_OLDER_DEBIAN


def build_package(tmp, where, name, environment, umask, file_time, leftovers):
    """Copies the source tree to TMP/WHERE/NAME, adds the LEFTOVERS files and builds it there;
    returns the output folder, which also holds the build's output as build.log."""
    parent = os.path.join(tmp, where)
    tree = os.path.join(parent, name)
    copy_tree(SOURCE, tree, file_time)
    for leftover in leftovers:
        os.makedirs(os.path.dirname(os.path.join(tree, leftover)), exist_ok=True)
        with open(os.path.join(tree, leftover), "w", encoding="utf-8") as f:
            f.write("left behind by an earlier build\n")
    env = {**os.environ, **environment,
           "DEB_BUILD_OPTIONS": "nocheck parallel=4", "DEB_BUILD_PROFILES": "nocheck"}
    env.pop("SOURCE_DATE_EPOCH", None)
    result = subprocess.run(["sh", "-c", f"umask {umask:03o} && exec dpkg-buildpackage -us -uc"],
                            cwd=tree, env=env, capture_output=True, text=True, timeout=600)
    with open(os.path.join(parent, "build.log"), "w", encoding="utf-8") as f:
        f.write(result.stdout + result.stderr)
    if result.returncode != 0:
        raise AssertionError(f"dpkg-buildpackage failed in {tree}:\n{result.stdout[-4000:]}"
                             f"{result.stderr[-4000:]}")
    return parent


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lintuvo-package-")
        with ThreadPoolExecutor(len(BUILDS)) as pool:
            cls.outputs = list(pool.map(
                lambda b: build_package(cls.tmp, *b, LEFT_IN_THE_TREE if b is BUILDS[0] else ()),
                BUILDS))
        cls.changes = glob.glob(os.path.join(cls.outputs[0], "lintuvo_*.changes"))
        debs = glob.glob(os.path.join(cls.outputs[0], "lintuvo_*.deb"))
        dbgsyms = glob.glob(os.path.join(cls.outputs[0], "lintuvo-dbgsym_*.deb"))
        assert len(cls.changes) == 1 and len(debs) == 1 and len(dbgsyms) == 1, os.listdir(
            cls.outputs[0])
        cls.deb, cls.dbgsym = debs[0], dbgsyms[0]
        cls.contents = [line.split()[-1][1:] for line in
                        run("dpkg-deb", "-c", cls.deb).stdout.splitlines()]
        cls.changelog = os.path.join(SOURCE, "debian", "changelog")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def field(self, name, deb=None):
        return run("dpkg-deb", "-f", deb or self.deb, name).stdout.strip()

    def unpack(self, deb):
        folder = tempfile.mkdtemp(dir=self.tmp)
        run("dpkg-deb", "-x", deb, folder)
        return folder

    def test_two_builds_give_the_same_bytes(self):
        def digests(folder):
            return {os.path.basename(path): run("sha256sum", path).stdout.split()[0]
                    for path in glob.glob(os.path.join(folder, "*.deb"))}
        first, second = (digests(folder) for folder in self.outputs)
        self.assertEqual(sorted(first), sorted(second))
        self.assertIn(os.path.basename(self.deb), first)
        self.assertEqual(first, second)

    def test_no_build_folder_or_build_time_inside(self):
        released = int(run("dpkg-parsechangelog", "-l", self.changelog, "-S", "Timestamp").stdout)
        for deb in (self.deb, self.dbgsym):
            name = os.path.basename(deb)
            tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True,
                                 check=True).stdout
            with tarfile.open(fileobj=io.BytesIO(tar)) as members:
                late = [m.name for m in members if m.mtime > released]
            self.assertEqual(late, [], f"{name}: files dated after the changelog's entry")
            folder = self.unpack(deb)
            found = subprocess.run(["grep", "-rlF", self.tmp, folder], capture_output=True,
                                   text=True).stdout.split()
            self.assertEqual(found, [], f"{name} holds the build's folder")
            for path in (os.path.join(d, f) for d, _, files in os.walk(folder) for f in files):
                if os.path.islink(path):
                    continue
                with open(path, "rb") as f:
                    data = f.read()
                if path.endswith(".gz"):
                    self.assertEqual(data[4:8], bytes(4), f"{path}: gzip keeps a time")
                if path.endswith(".png"):
                    self.assertNotIn(b"tIME", data, f"{path}: the picture keeps a time")

    def test_lintian_finds_nothing(self):
        # A lintian older than the policy the package follows (Debian 12's, for a package that
        # also builds on Debian 13) can only say that it is older: that says nothing of the package.
        declared = re.search(r"^Standards-Version:\s*(\S+)$", open(
            os.path.join(SOURCE, "debian", "control"), encoding="utf-8").read(), re.M).group(1)
        too_old = policy_version(declared) > newest_policy_lintian_knows()
        result = subprocess.run(["lintian", "--pedantic", "-I", "-E", "--show-overrides",
                                 *(["--suppress-tags", "newer-standards-version"] if too_old
                                   else []),
                                 self.changes[0]], capture_output=True, text=True, timeout=300)
        print(result.stdout, end="")
        tags = [line for line in result.stdout.splitlines()
                if not line.startswith("N: ") and not contradicted_opinion(line)]
        self.assertEqual(tags, [], "lintian reports tags")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_source_package_holds_the_source_alone(self):
        # dpkg leaves out version control's own files (.gitignore), and nothing else of the tree.
        expected = {f for f in source_files(SOURCE) if os.path.basename(f) != ".gitignore"}
        version = run("dpkg-parsechangelog", "-l", self.changelog, "-S", "Version").stdout.strip()
        with tarfile.open(os.path.join(self.outputs[0], f"lintuvo_{version}.tar.xz")) as tar:
            packed = {m.name.split("/", 1)[1] for m in tar if not m.isdir() and "/" in m.name}
        self.assertEqual(sorted(packed - expected), [], "the source package holds more than the "
                         "source")
        self.assertEqual(sorted(expected - packed), [], "the source package lacks source files")

    def test_warnings_are_not_errors_in_the_package_build(self):
        # A newer compiler's new warnings must not stop the package build; the developers'
        # builds keep them as errors. Debian's own -Werror=format-security stays.
        with open(os.path.join(self.outputs[0], "build.log"), encoding="utf-8") as f:
            compiles = [line.split() for line in f if " -c " in line and " -Wall " in line]
        self.assertNotEqual(compiles, [], "no compiler command in the build's output")
        self.assertEqual([" ".join(c) for c in compiles if "-Werror" in c], [])

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "lintuvo")
        self.assertEqual(self.field("Version"),
                         run("dpkg-parsechangelog", "-l", self.changelog, "-S", "Version").stdout
                         .strip())
        self.assertNotIn("example", self.field("Maintainer"))
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        self.assertEqual(len(depends), len(set(depends)), depends)
        for package in ("libqt6widgets6", "libespeak-ng1", "libasound2", "fonts-arphic-ukai",
                        "fonts-arphic-uming"):
            self.assertIn(package, depends)
        recommends = self.field("Recommends").split(", ")
        self.assertIn("qt6-wayland", recommends)

    def test_debugging_data_in_the_dbgsym_package_only(self):
        self.assertEqual(self.field("Package", self.dbgsym), "lintuvo-dbgsym")
        self.assertEqual(self.field("Depends", self.dbgsym),
                         f"lintuvo (= {self.field('Version')})")
        shipped, debug = self.unpack(self.deb), self.unpack(self.dbgsym)
        elves = [path for path in (os.path.join(d, f) for d, _, files in os.walk(shipped)
                                   for f in files) if is_elf(path)]
        self.assertEqual(sorted(os.path.basename(p) for p in elves),
                         ["govcapi.dll", "lintuvo", "lintuvo-probe"])
        for elf in elves:
            sections = run("readelf", "-SW", elf).stdout
            self.assertNotIn(".debug_info", sections, elf)
            build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", elf).stdout)
            self.assertIsNotNone(build_id, elf)
            build_id = build_id.group(1)
            separate = os.path.join(debug, "usr", "lib", "debug", ".build-id", build_id[:2],
                                    build_id[2:] + ".debug")
            self.assertTrue(os.path.isfile(separate), f"no debugging data for {elf}")
            self.assertIn(".debug_info", run("readelf", "-SW", separate).stdout)

    def test_files_where_policy_and_the_desktop_look(self):
        files = [path for path in self.contents if not path.endswith("/")]
        multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").stdout.strip()
        # A native package's changelog is the upstream one.
        changelog = "changelog.gz" if "-" not in self.field("Version") else "changelog.Debian.gz"
        for path in ("/usr/bin/lintuvo", "/usr/share/doc/lintuvo/copyright",
                     f"/usr/share/doc/lintuvo/{changelog}", "/usr/share/man/man1/lintuvo.1.gz",
                     f"/usr/share/applications/{APP_ID}.desktop",
                     f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
                     "/usr/share/icons/hicolor/scalable/apps/lintuvo.svg",
                     f"/usr/lib/{multiarch}/lintuvo/drive_c/going32/govcapi.dll",
                     "/usr/libexec/lintuvo/lintuvo-probe"):
            self.assertIn(path, files)
        # The read-me for parents, compressed or not as dh_compress decides by its size.
        self.assertTrue({"/usr/share/doc/lintuvo/README", "/usr/share/doc/lintuvo/README.gz"}
                        & set(files), "no read-me in /usr/share/doc/lintuvo")
        self.assertEqual([p for p in files if p.startswith("/usr/local/")], [])
        # The menu and the icon cache are brought up to date by the file triggers of these two
        # packages, which fire only for the folders they name.
        for package in ("desktop-file-utils", "hicolor-icon-theme"):
            with open(f"/var/lib/dpkg/info/{package}.triggers", encoding="utf-8") as f:
                folders = [line.split()[1] for line in f if line.startswith("interest")]
            self.assertTrue(any(path.startswith(folder + "/") for path in files
                                for folder in folders), (package, folders))

    def test_install_run_and_purge(self):
        root = os.path.join(self.tmp, "root")
        admin = os.path.join(root, "var", "lib", "dpkg")
        for folder in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, folder))
        open(os.path.join(admin, "status"), "w").close()
        dpkg = ["dpkg", f"--root={root}", f"--admindir={admin}",
                f"--log={os.path.join(self.tmp, 'dpkg.log')}", "--force-depends"]
        run(*as_root(dpkg + ["--install", self.deb]))
        status = run("dpkg-query", f"--admindir={admin}", "-W", "-f=${Status}", "lintuvo").stdout
        self.assertEqual(status, "install ok installed")

        multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").stdout.strip()
        packaged = os.path.join(root, "usr", "lib", multiarch, "lintuvo", "drive_c", "going32")
        shutil.copy(MODULE, os.path.join(packaged, "govcapi.dll"))
        cwd = os.path.join(self.tmp, "cwd")
        os.makedirs(cwd)
        shutil.copy(MODULE, os.path.join(cwd, "govcapi.dll"))

        self.run_from_menu_entry(root, [os.path.join(folder, "govcapi.log")
                                        for folder in (packaged, cwd)])

        # The logs are the test's, not the package's: dpkg would rightly keep their folder.
        for log in ("govcapi.log", "govcapi.probe.log"):
            if os.path.exists(os.path.join(packaged, log)):
                os.remove(os.path.join(packaged, log))
        run(*as_root(dpkg + ["--purge", "lintuvo"]))
        left = [os.path.relpath(os.path.join(d, f), root)
                for d, dirs, files in os.walk(root) for f in files + dirs]
        left = [p for p in left if p not in ("var", "var/lib", "var/lib/dpkg")
                and not p.startswith("var/lib/dpkg/")]
        self.assertEqual(left, [], "the purge left files behind")
        status = subprocess.run(["dpkg-query", f"--admindir={admin}", "-W", "-f=${Status}",
                                 "lintuvo"], capture_output=True, text=True).stdout
        self.assertIn(status, ("", "unknown ok not-installed"))

    def run_from_menu_entry(self, root, logs):
        entry = os.path.join(root, "usr", "share", "applications", f"{APP_ID}.desktop")
        with open(entry, encoding="utf-8") as f:
            exec_line = re.search(r"^Exec=(.*)$", f.read(), re.M).group(1)
        args = [a for a in shlex.split(exec_line) if not re.fullmatch(r"%[a-zA-Z]", a)]
        path = os.path.join(root, "usr", "bin") + os.pathsep + os.environ["PATH"]
        program_file = shutil.which(args[0], path=path)
        self.assertEqual(program_file, os.path.join(root, "usr", "bin", "lintuvo"))

        # The display has been idle while the package was made and installed; start the program
        # once it answers.
        deadline = time.monotonic() + 20
        while subprocess.run(["xdpyinfo"], capture_output=True).returncode != 0:
            self.assertLess(time.monotonic(), deadline, "the display does not answer")
            time.sleep(0.1)
        program = subprocess.Popen([program_file, *args[1:]], cwd=os.path.dirname(logs[1]),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = None
        deadline = time.monotonic() + 20
        while window is None and time.monotonic() < deadline:
            if program.poll() is not None:
                self.fail("the program ended before showing its window: "
                          + program.stderr.read().decode(errors="replace"))
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dorimbo$"],
                                   capture_output=True, text=True).stdout.split()
            window = found[0] if found else None
            time.sleep(0.05)
        self.assertIsNotNone(window, "the window did not appear")

        log = self.wait_for_log(logs)
        self.assertEqual(log.wait_spoken(1, 10)[0], WELCOME)
        xdotool("mousemove", "--window", window, *COUNT_UP, "click", "1")
        self.assertEqual(log.wait_spoken(2, TICK_PATIENCE)[0], reading(1))
        self.assertEqual(log.wait_spoken(3, TICK_PATIENCE)[0], reading(2))

        run(CLOSER, window)
        try:
            _, err = program.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after the close request")
        self.assertEqual(program.returncode, 0, err.decode(errors="replace"))
        log.poll()
        self.assertEqual(log.lines[-2:], ["GOIME_stopSpeech", "unload"], log.lines)

    def wait_for_log(self, logs):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            present = [path for path in logs if os.path.exists(path)]
            if present:
                self.assertEqual(len(present), 1, "the program loaded two voice modules")
                print(f"the program spoke through {present[0]}")
                return VoiceLog(present[0])
            time.sleep(0.05)
        self.fail("the program loaded no voice module")


if __name__ == "__main__":
    SOURCE, MODULE, CLOSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
