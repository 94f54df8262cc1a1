"""The faces the site's font subsets are made from, and what Debian says of each: the package that
installed its file, the source package and version it was built from, and the package's
copyright file with the licence it names. make_fonts.py makes the subsets; make_font_notices.py
writes what their licences ask the site to carry.
"""
import os
import re
import subprocess


def installed(*paths):
    """The first of the files that is there (else the first, for the build to name)."""
    return next((p for p in paths if os.path.exists(p)), paths[0])


# The classic face, the Debian font that stands in for it (file, family inside it), the subset,
# the family lintuvo.css declares the subset under (also the subset's own name), and the name its
# Debian package's copyright file gets in the site's fonts folder: the two Arphic packages have
# the same file, carried once. The Latin face is Liberation 2's (the SIL Open Font License, which
# asks for no source beside the font): Debian 12's fonts-liberation2, which Debian 13's
# fonts-liberation replaces.
FACES = [
    ("標楷體", "/usr/share/fonts/truetype/arphic/ukai.ttc", "AR PL UKai TW", "kai.woff2",
     "Lintuvo Kai", "arphic-copyright.txt"),
    ("新細明體", "/usr/share/fonts/truetype/arphic/uming.ttc", "AR PL UMing TW", "ming.woff2",
     "Lintuvo Ming", "arphic-copyright.txt"),
    ("Arial", installed("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"),
     None, "sans.woff2", "Lintuvo Sans", "liberation-copyright.txt"),
]

# The licences a face's copyright file may name, known by a phrase of their text: the name in
# English and in Chinese. A licence not known here stops the build, so that no face is shipped
# under terms nobody read. The phrases allow for the machine-readable form's short names
# ("ARPHIC-PUBLIC-LICENSE", "SIL-OFL-1.1") and for a name folded over two lines, as newer
# releases of the packages write them.
LICENCES = [
    (re.compile(r"ARPHIC[\s-]+PUBLIC[\s-]+LICENSE"), "Arphic Public License", "文鼎公眾授權書"),
    (re.compile(r"SIL[\s-]+OPEN[\s-]+FONT[\s-]+LICENSE|\bSIL-OFL-1\.1\b|\bOFL-1\.1\b", re.I),
     "SIL Open Font License", "SIL 開放字型授權條款"),
    (re.compile(r"GNU General Public License v\.2 with the\s+exceptions"),
     "GNU General Public License, version 2, with the font exceptions of its copyright file",
     "GNU 通用公共授權條款第 2 版，附版權說明中的字型例外條款"),
]
# Another licence's text a copyright file points to rather than holds.
COMMON_LICENCE = re.compile(r"/usr/share/common-licenses/([A-Za-z0-9.+-]+)")


def licence_named(text):
    """(English name, Chinese name) of the first known licence a copyright file's text names, or
    None."""
    for phrase, english, chinese in LICENCES:
        if phrase.search(text):
            return english, chinese
    return None


def query(*arguments):
    return subprocess.run(["dpkg-query", *arguments], check=True, capture_output=True,
                          text=True).stdout


def debian_source(path):
    """What Debian says of a font file: a dict of package, source, version (the source's),
    copyright (its file's path), licence and licence_zh (the names), common_licences (paths of
    the texts it points to)."""
    owner = query("-S", path).split(":", 1)[0]
    source, version = query("-W", "-f", "${source:Package}\t${source:Version}", owner).split("\t")
    copyright_path = f"/usr/share/doc/{owner}/copyright"
    with open(copyright_path, encoding="utf-8") as f:
        text = f.read()
    named = licence_named(text)
    if named is None:
        raise SystemExit(f"{copyright_path}: a licence make_fonts.py does not know; "
                         "read it and name it in font_faces.py")
    english, chinese = named
    common = sorted(set("/usr/share/common-licenses/" + m for m in COMMON_LICENCE.findall(text)))
    return {"package": owner, "source": source, "version": version,
            "copyright": copyright_path, "licence": english, "licence_zh": chinese,
            "common_licences": common}
