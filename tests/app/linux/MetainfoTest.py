#!/usr/bin/python3
"""The AppStream entry as a software centre gets it: the installed tree composed into a catalogue
by appstreamcli, then read back.

Usage: MetainfoTest.py BUILD_DIR PREFIX   (PREFIX: the build's install prefix)
"""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD = PREFIX = None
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


if __name__ == "__main__":
    BUILD, PREFIX = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
