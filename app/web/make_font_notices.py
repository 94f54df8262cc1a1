#!/usr/bin/python3
"""Writes what the licences of the site's font subsets ask it to carry: in the fonts folder, the
copyright file of the Debian package each face came from (under the name font_faces.py gives it,
once for faces whose packages have the same file), which holds or names the licence, and the
texts of the common licences such a file points to (NAME.txt); and the about page, its font list
filled in at the line %FONTS%: each face, its licence and where its source is (Debian's source
package, with its version). No other text is left in the fonts folder, so that none from an
earlier build is kept for offline use.

    make_font_notices.py <about page template> <about page> <fonts folder>
"""
import html
import os
import sys
import urllib.parse

sys.dont_write_bytecode = True  # nothing written into the source tree
from font_faces import FACES, debian_source  # noqa: E402
from make_fonts import font_number  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

MARKER = "%FONTS%"


def copy_if_different(source, target):
    with open(source, "rb") as f:
        content = f.read()
    if os.path.exists(target):
        with open(target, "rb") as f:
            if f.read() == content:
                return
    with open(target + ".part", "wb") as f:
        f.write(content)
    os.replace(target + ".part", target)


def copyright_files(named):
    """The name in the site of each face's copyright file, and {name: copyright file}, from
    (name, copyright file, package) triples: faces whose packages have the same file share its
    name and one copy; where the files given one name differ (Debian testing's Arphic packages),
    each is named for its package, so that none is lost."""
    contents = {}
    for name, path, _ in named:
        with open(path, "rb") as f:
            contents.setdefault(name, set()).add(f.read())
    names, files = [], {}
    for name, path, package in named:
        if len(contents[name]) > 1:
            name = f"{package}-copyright.txt"
        names.append(name)
        files.setdefault(name, path)
    return names, files


def remove_others(folder, kept):
    """The licence texts of an earlier build that this one does not write."""
    for name in os.listdir(folder):
        if name.endswith(".txt") and name not in kept:
            os.remove(os.path.join(folder, name))


def spaced(text):
    """Latin text set off from the Chinese before it by a space, as the page writes it."""
    return " " + text if text[:1].isascii() else text


def face_item(face, family, subset, notice, source, texts):
    """The about page's line for one face, in Chinese and in English."""
    e = html.escape
    copyright_link = f"fonts/{e(notice)}"
    archive = ("https://snapshot.debian.org/package/"
               f"{urllib.parse.quote(source['source'])}/{urllib.parse.quote(source['version'])}/")
    package = f"{source['source']} {source['version']}"
    common = "".join(f"，<a href=\"fonts/{e(name)}.txt\">版權說明提到的 {e(name)} 全文</a>"
                     for name in texts)
    common_en = "".join(f", <a href=\"fonts/{e(name)}.txt\">the {e(name)} it names</a>"
                        for name in texts)
    return (f"<li><b>{e(family)}</b>（代替{spaced(e(face))}，<code>fonts/{e(subset)}</code>）："
            f"依{spaced(e(source['licence_zh']))}授權（<a href=\"{copyright_link}\">授權與版權說明</a>"
            f"{common}）。原始碼：Debian 原始碼套件 <a href=\"{e(archive)}\">{e(package)}</a>。"
            f"<span lang=\"en\">({e(family)}, under the {e(source['licence'])}: "
            f"<a href=\"{copyright_link}\">the licence and copyright of Debian's package "
            f"{e(source['package'])}</a>{common_en}. Its source: Debian's source package "
            f"<a href=\"{e(archive)}\">{e(package)}</a>.)</span></li>")


def main():
    template, about, fonts = sys.argv[1:4]
    os.makedirs(fonts, exist_ok=True)
    sources = [debian_source(path) for _, path, *_ in FACES]
    notices, written = copyright_files([(notice, source["copyright"], source["package"])
                                        for (*_, notice), source in zip(FACES, sources)])
    for notice, path in written.items():
        copy_if_different(path, os.path.join(fonts, notice))
    items = []
    for (face, path, family, subset, _, _), notice, source in zip(FACES, notices, sources):
        texts = []
        for text in source["common_licences"]:
            name = os.path.basename(text)
            copy_if_different(text, os.path.join(fonts, f"{name}.txt"))
            written[f"{name}.txt"] = text
            texts.append(name)
        name = TTFont(path, fontNumber=font_number(path, family), lazy=True)["name"].getDebugName(4)
        items.append(face_item(face, name, subset, notice, source, texts))
    remove_others(fonts, written)
    with open(template, encoding="utf-8") as f:
        page = f.read()
    if page.count(MARKER) != 1:
        raise SystemExit(f"{template}: no line {MARKER}, or more than one")
    page = page.replace(MARKER, "\n".join(items))
    old = None
    if os.path.exists(about):
        with open(about, encoding="utf-8") as f:
            old = f.read()
    if old != page:
        with open(about + ".part", "w", encoding="utf-8") as f:
            f.write(page)
        os.replace(about + ".part", about)


if __name__ == "__main__":
    main()
