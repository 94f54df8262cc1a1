#!/usr/bin/python3
"""The AppStream entry as a software centre gets it: the installed tree composed into a catalogue
by appstreamcli, then read back; its releases are the changelog's, as dpkg reads the changelog.

Usage: MetainfoTest.py BUILD_DIR PREFIX CHANGELOG RELEASE_TOOL TEMPLATE
  PREFIX: the build's install prefix; RELEASE_TOOL: the script that dates the metainfo from
  CHANGELOG; TEMPLATE: the metainfo before it is dated
"""

import email.utils
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD = PREFIX = CHANGELOG = RELEASE_TOOL = TEMPLATE = None
APP_ID = "org.lintuvo.Lintuvo"
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
OARS_1_1 = (
    "violence-cartoon", "violence-fantasy", "violence-realistic", "violence-bloodshed",
    "violence-sexual", "violence-desecration", "violence-slavery", "violence-worship",
    "drugs-alcohol", "drugs-narcotics", "drugs-tobacco",
    "sex-nudity", "sex-themes", "sex-homosexuality", "sex-prostitution", "sex-adultery",
    "sex-appearance",
    "language-profanity", "language-humor", "language-discrimination",
    "social-chat", "social-info", "social-audio", "social-location", "social-contacts",
    "money-purchasing", "money-gambling",
)


class MetainfoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lintuvo-metainfo-")
        root = os.path.join(cls.tmp, "root")
        subprocess.run(["cmake", "--install", BUILD], env={**os.environ, "DESTDIR": root},
                       check=True, capture_output=True, timeout=120)
        prefix = PREFIX
        cls.metainfo = os.path.join(root + prefix, "share", "metainfo", f"{APP_ID}.metainfo.xml")
        out = os.path.join(cls.tmp, "out")
        cls.compose = subprocess.run(
            ["appstreamcli", "compose", "--no-net", "--origin=lintuvo", f"--prefix={prefix}",
             f"--result-root={out}", root], capture_output=True, text=True, timeout=120)
        catalogue = os.path.join(out + prefix, "share", "swcatalog", "xml", "lintuvo.xml.gz")
        cls.component = None
        if os.path.exists(catalogue):
            with gzip.open(catalogue) as f:
                cls.component = ElementTree.parse(f).getroot().find("component")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_validates_pedantically_without_warnings(self):
        result = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net",
                                 "--no-color", self.metainfo],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        problems = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(problems, [], result.stdout)

    def test_composed_into_a_catalogue(self):
        self.assertEqual(self.compose.returncode, 0, self.compose.stdout + self.compose.stderr)
        self.assertIsNotNone(self.component, self.compose.stdout)
        self.assertEqual(self.component.findtext("id"), APP_ID)
        self.assertEqual(self.component.findtext("project_license"), "GPL-3.0-or-later")
        self.assertIsNotNone(self.component.find("icon"), "the catalogue shows an icon")

    def test_whole_description_in_traditional_chinese(self):
        self.assertIsNotNone(self.component, self.compose.stdout)
        descriptions = {d.get(LANG): d for d in self.component.findall("description")}
        self.assertIn("zh-TW", descriptions, "compose dropped the translation")
        self.assertEqual(len(descriptions["zh-TW"].findall("p")),
                         len(descriptions[None].findall("p")))

    def test_every_oars_attribute_stated_none(self):
        rating = ElementTree.parse(self.metainfo).getroot().find("content_rating")
        self.assertEqual(rating.get("type"), "oars-1.1")
        stated = {a.get("id"): a.text for a in rating.findall("content_attribute")}
        self.assertEqual(stated, {attribute: "none" for attribute in OARS_1_1})

    def test_worked_with_a_pointer_and_no_keyboard_claim(self):
        root = ElementTree.parse(self.metainfo).getroot()
        self.assertEqual([c.text for c in root.findall("requires/control")], ["pointing"])
        claims = [c.text for relation in ("requires", "recommends", "supports")
                  for c in root.findall(f"{relation}/control")]
        self.assertNotIn("keyboard", claims)

    def test_releases_with_notes_and_developer(self):
        root = ElementTree.parse(self.metainfo).getroot()
        releases = root.findall("releases/release")
        self.assertGreater(len(releases), 0)
        for release in releases:
            self.assertTrue(release.findall("description/p"), release.get("version"))
        developer = root.find("developer")
        self.assertTrue(developer.get("id"))
        self.assertTrue(developer.findtext("name"))


def changelog_entries(path):
    """(version, date) of each entry, newest first, as dpkg reads them."""
    out = subprocess.run(["dpkg-parsechangelog", "-l", path, "--all", "--format", "rfc822"],
                         capture_output=True, text=True, check=True).stdout
    entries = []
    for paragraph in out.split("\n\n"):
        fields = dict(line.split(": ", 1) for line in paragraph.splitlines()
                      if ": " in line and not line.startswith(" "))
        if "Version" in fields:
            date = email.utils.parsedate_to_datetime(fields["Date"]).date().isoformat()
            entries.append((fields["Version"], date))
    return entries


ENTRY = """lintuvo ({version}) unstable; urgency=medium

  * {note}
    continued & <escaped>.

 -- Vorkasi <lintuvo@lintuvo.org>  {date}

"""


class ReleasesFromChangelogTest(unittest.TestCase):
    """The releases follow the changelog: a new version cannot keep the date of an old one."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lintuvo-releases-")
        self.addCleanup(shutil.rmtree, self.tmp)

    def fill(self, entries, project_version, template=None):
        changelog = os.path.join(self.tmp, "changelog")
        with open(changelog, "w", encoding="utf-8") as f:
            f.write("".join(ENTRY.format(version=v, note=n, date=d) for v, n, d in entries))
        out = os.path.join(self.tmp, "out")
        result = subprocess.run([sys.executable, RELEASE_TOOL, changelog, template or TEMPLATE,
                                 out, "--project-version", project_version],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            return None, result.stderr
        return ElementTree.parse(out).getroot(), result.stderr

    def releases(self, root):
        return [(r.get("version"), r.get("date"), [p.text for p in r.findall("description/p")])
                for r in root.findall("releases/release")]

    def test_the_built_entry_has_the_changelog_releases(self):
        installed = ElementTree.parse(os.path.join(
            BUILD, "app", "linux", "desktop", f"{APP_ID}.metainfo.xml")).getroot()
        first = {}
        for version, date in changelog_entries(CHANGELOG):
            first[version.split(":")[-1].rsplit("-", 1)[0]] = date
        self.assertEqual([(v, d) for v, d, _ in self.releases(installed)], list(first.items()))

    def test_versions_and_dates(self):
        old = ("1.0.0.0", "First release.", "Tue, 22 Dec 2026 12:00:00 +0000")
        cases = [
            # (entries newest first, the releases expected: version, date; the newest's note)
            ([old], [("1.0.0.0", "2026-12-22")], "First release."),
            ([("1.0.0.1", "Faster.", "Fri, 01 Jan 2027 09:00:00 +0800"), old],
             [("1.0.0.1", "2027-01-01"), ("1.0.0.0", "2026-12-22")], "Faster."),
            # A second Debian revision changes the package, not the release.
            ([("1:1.0.0.1-2", "Rebuilt.", "Sun, 03 Jan 2027 10:00:00 +0000"),
              ("1.0.0.1-1", "Faster.", "Fri, 01 Jan 2027 09:00:00 +0000"), old],
             [("1.0.0.1", "2027-01-01"), ("1.0.0.0", "2026-12-22")], "Faster."),
        ]
        for entries, expected, note in cases:
            with self.subTest(newest=entries[0][0]):
                project = entries[0][0].split(":")[-1].rsplit("-", 1)[0]
                root, err = self.fill(entries, project)
                self.assertIsNotNone(root, err)
                releases = self.releases(root)
                self.assertEqual([(v, d) for v, d, _ in releases], expected)
                self.assertEqual(releases[0][2], [note + " continued & <escaped>."])

    def test_a_changelog_behind_the_project_stops_the_build(self):
        root, err = self.fill([("1.0.0.0", "First release.", "Tue, 22 Dec 2026 12:00:00 +0000")],
                              "1.0.0.1")
        self.assertIsNone(root)
        self.assertIn("add an entry for this version", err)

    def test_the_manual_page_names_the_newest_month(self):
        template = os.path.join(self.tmp, "page.in")
        with open(template, "w", encoding="utf-8") as f:
            f.write('<page month="@RELEASE_MONTH@" version="@RELEASE_VERSION@"/>\n')
        root, err = self.fill([("1.0.0.1", "Faster.", "Mon, 01 Feb 2027 09:00:00 +0000"),
                               ("1.0.0.0", "First.", "Tue, 22 Dec 2026 12:00:00 +0000")],
                              "1.0.0.1", template)
        self.assertIsNotNone(root, err)
        self.assertEqual((root.get("month"), root.get("version")), ("February 2027", "1.0.0.1"))


if __name__ == "__main__":
    BUILD, PREFIX, CHANGELOG, RELEASE_TOOL, TEMPLATE = sys.argv[1:6]
    unittest.main(argv=sys.argv[:1], verbosity=2)
