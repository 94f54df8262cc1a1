#!/usr/bin/python3
"""Writes WOFF2 subsets of Debian's free faces holding only the glyphs the window shows.

usage: make_fonts.py --form Form1.dfm --out <folder> [--metrics <file.js>]

Each face gets the captions and texts of the controls drawn in the classic face it stands in for,
and the digits (the number and the boxes show any number 0 to 100). With --metrics, it also
writes the program's pre-js that gives the web backend each face's ascent and descent per em,
keyed by the family the page's styles declare it under, so that the controls' lines are fitted
without measuring text in the page.
"""
import argparse
import json
import logging
import os
import re

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

# The classic face, the Debian font that stands in for it (file, family inside it) and the subset.
FACES = [
    ("標楷體", "/usr/share/fonts/truetype/arphic/ukai.ttc", "AR PL UKai TW", "kai.woff2"),
    ("新細明體", "/usr/share/fonts/truetype/arphic/uming.ttc", "AR PL UMing TW", "ming.woff2"),
    ("Arial", "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", None, "sans.woff2"),
]
# The family each subset is declared under in lintuvo.css.
CSS_FAMILIES = {"kai.woff2": "Lintuvo Kai", "ming.woff2": "Lintuvo Ming", "sans.woff2": "Lintuvo Sans"}
DIGITS = "0123456789"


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
    parser.add_argument("--out", required=True)
    parser.add_argument("--metrics")
    args = parser.parse_args()
    # Tables it drops that no browser reads (FFTM, BDF) are not worth a word each.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    with open(args.form, encoding="utf-8") as f:
        faces = texts_by_face(f.read())
    os.makedirs(args.out, exist_ok=True)
    metrics = {}
    for face, path, family, output in FACES:
        characters = set(DIGITS) | faces.get(face, set())
        options = subset.Options()
        options.flavor = "woff2"
        options.font_number = font_number(path, family)
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.hinting = False  # drawn big or Chinese, where hints buy nothing
        font = subset.load_font(path, options)
        ascent, descent = ascent_descent(font)
        metrics[CSS_FAMILIES[output]] = {"ascent": ascent, "descent": descent}
        subsetter = subset.Subsetter(options)
        subsetter.populate(text="".join(sorted(characters)))
        subsetter.subset(font)
        temporary = os.path.join(args.out, output + ".tmp")
        subset.save_font(font, temporary, options)
        os.replace(temporary, os.path.join(args.out, output))
    if args.metrics:
        write_metrics(args.metrics, metrics)


if __name__ == "__main__":
    main()
