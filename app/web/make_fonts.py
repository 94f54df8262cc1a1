#!/usr/bin/python3
"""Writes WOFF2 subsets of Debian's free faces holding only the glyphs the window shows.

usage: make_fonts.py --form Form1.dfm --changelog debian/changelog --out <folder>
                     [--metrics <file.js>]

Each face gets the captions and texts of the controls drawn in the classic face it stands in for,
and the digits (the number and the boxes show any number 0 to 100). Each subset is named after
the family lintuvo.css declares it under (no face's own name, which some licences reserve, on a
changed face) and says in its description how and when it was changed (as the faces' licences
ask): by this script of the release that debian/changelog's newest entry names, on that entry's
date (SOURCE_DATE_EPOCH when set), so that the same source gives the same bytes. With
--metrics, it also writes the program's pre-js that gives the web backend each face's ascent and
descent per em, keyed by the family the page's styles declare it under, so that the controls'
lines are fitted without measuring text in the page.
"""
import argparse
import datetime
import email.utils
import json
import logging
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

sys.dont_write_bytecode = True  # nothing written into the source tree
from font_faces import FACES, debian_source  # noqa: E402

DIGITS = "0123456789"
CHANGELOG_HEADER = re.compile(r"^\S+ \(([^()\s]+)\) ")
CHANGELOG_TRAILER = re.compile(r"^ -- .+ <.+>  (.+)$")


def texts_by_face(form_text):
    """The quoted Caption and Text of each object, keyed by the object's Font.Name."""
    faces = {}
    for block in re.split(r"^\s*object ", form_text, flags=re.M)[1:]:
        body = block.split("\n  object ")[0]
        name = re.search(r"Font\.Name = '([^']*)'", body)
        if not name:
            continue
        for text in re.findall(r"^\s*(?:Caption|Text) = '([^']*)'", body, flags=re.M):
            faces.setdefault(name.group(1), set()).update(text)
    return faces


def font_number(path, family):
    if family is None:
        return 0
    for index, font in enumerate(TTCollection(path).fonts):
        if font["name"].getDebugName(1) == family:
            return index
    raise SystemExit(f"{path} has no face {family}")


def release(changelog):
    """The newest entry's upstream version, and its date (or SOURCE_DATE_EPOCH's)."""
    version = None
    with open(changelog, encoding="utf-8") as f:
        for line in f:
            header = CHANGELOG_HEADER.match(line)
            trailer = CHANGELOG_TRAILER.match(line.rstrip("\n"))
            if header and version is None:
                version = re.sub(r"^\d+:", "", header.group(1)).rsplit("-", 1)[0]
            elif trailer and version is not None:
                when = email.utils.parsedate_to_datetime(trailer.group(1))
                break
        else:
            raise SystemExit(f"{changelog}: no dated entry")
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        when = datetime.datetime.fromtimestamp(int(os.environ["SOURCE_DATE_EPOCH"]),
                                               datetime.timezone.utc)
    return version, when.date().isoformat()


def rename(font, family, notice):
    """The subset under its own family name, and the notice of the change in its description."""
    name = font["name"]
    style = name.getDebugName(2) or "Regular"
    full = family if style in ("Regular", "Book") else f"{family} {style}"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    described = False
    for record in name.names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 17:
            record.string = style
        elif record.nameID == 4:
            record.string = full
        elif record.nameID == 3:
            record.string = f"{postscript} (Lintuvo subset)"
        elif record.nameID == 6:
            record.string = postscript
        elif record.nameID == 10:
            record.string = f"{record.toUnicode()}\n\n{notice}".strip()
            described = True
    if not described:
        name.setName(notice, 10, 3, 1, 0x409)


def ascent_descent(font):
    """Ascent and descent per em, as browsers take them: the typographic ones where the face asks
    for them (USE_TYPO_METRICS), else the horizontal header's."""
    em = font["head"].unitsPerEm
    os2 = font["OS/2"] if "OS/2" in font else None
    if os2 is not None and os2.fsSelection & (1 << 7):
        return os2.sTypoAscender / em, -os2.sTypoDescender / em
    return font["hhea"].ascent / em, -font["hhea"].descent / em


def write_metrics(path, metrics):
    text = ("// Written by make_fonts.py: the site's faces' ascent and descent per em, by family.\n"
            "Module['lintuvoFaceMetrics'] = " + json.dumps(metrics, indent=2, sort_keys=True) + ";\n")
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--form", required=True)
    parser.add_argument("--changelog", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--metrics")
    args = parser.parse_args()
    # Tables it drops that no browser reads (FFTM, BDF) are not worth a word each.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    with open(args.form, encoding="utf-8") as f:
        faces = texts_by_face(f.read())
    os.makedirs(args.out, exist_ok=True)
    version, date = release(args.changelog)
    metrics = {}
    for face, path, family, output, css_family, _ in FACES:
        characters = set(DIGITS) | faces.get(face, set())
        options = subset.Options()
        options.flavor = "woff2"
        options.font_number = font_number(path, family)
        # The layout features a browser applies unasked (fontTools' default list): the window
        # asks for no other, and some faces' superior and inferior digits would double the subset.
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.hinting = False  # drawn big or Chinese, where hints buy nothing
        font = subset.load_font(path, options)
        ascent, descent = ascent_descent(font)
        metrics[css_family] = {"ascent": ascent, "descent": descent}
        subsetter = subset.Subsetter(options)
        subsetter.populate(text="".join(sorted(characters)))
        subsetter.subset(font)
        source = debian_source(path)
        original = font["name"].getDebugName(4)
        rename(font, css_family, (
            f"Changed on {date} by make_fonts.py of Lintuvo {version}: a subset of {original} "
            f"(Debian package {source['package']}, source package {source['source']} "
            f"{source['version']}) holding only the glyphs Lintuvo's window shows, without "
            f"hinting, named {css_family}, in WOFF2."))
        temporary = os.path.join(args.out, output + ".tmp")
        subset.save_font(font, temporary, options)
        os.replace(temporary, os.path.join(args.out, output))
    if args.metrics:
        write_metrics(args.metrics, metrics)


if __name__ == "__main__":
    main()
