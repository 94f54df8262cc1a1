#!/usr/bin/python3
"""What Windows users get, made the same, byte for byte, by every build of the same source: file
times and zip entry times are the release's, SOURCE_DATE_EPOCH when set, else the date of the
newest entry of debian/changelog; zip entries in name order, with fixed attributes.

Usage: windows_release.py touch CHANGELOG FILE...
       windows_release.py zip CHANGELOG ZIP FOLDER
touch dates the files (the installer keeps each file's time); zip packs FOLDER, itself and all
below it, as FOLDER's name/... in ZIP.
"""

import email.utils
import os
import re
import sys
import time
import zipfile

TRAILER = re.compile(r"^ -- .+ <.+>  (.+)$")


def release_time(changelog):
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        return int(os.environ["SOURCE_DATE_EPOCH"])
    with open(changelog, encoding="utf-8") as f:
        for line in f:
            trailer = TRAILER.match(line.rstrip("\n"))
            if trailer:
                return int(email.utils.parsedate_to_datetime(trailer.group(1)).timestamp())
    sys.exit(f"{changelog}: no dated entry")


def pack(zip_path, folder, when):
    # Zip times have no time zone: the release's in UTC, as every build reads it.
    date_time = time.gmtime(max(when, 315532800))[:6]  # 1980, the zip format's first year
    base = os.path.dirname(os.path.abspath(folder))
    entries = []
    for parent, dirs, names in os.walk(folder):
        dirs.sort()
        entries.append(os.path.relpath(parent, base).replace(os.sep, "/") + "/")
        entries += [os.path.relpath(os.path.join(parent, n), base).replace(os.sep, "/")
                    for n in names]
    with zipfile.ZipFile(zip_path + ".tmp", "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 0  # MS-DOS: no Unix owner or permissions
            if name.endswith("/"):
                info.external_attr = 0x10  # FILE_ATTRIBUTE_DIRECTORY
                archive.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(os.path.join(base, name), "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    os.replace(zip_path + ".tmp", zip_path)


def main(argv):
    if len(argv) >= 4 and argv[1] == "touch":
        when = release_time(argv[2])
        for path in argv[3:]:
            os.utime(path, (when, when))
    elif len(argv) == 5 and argv[1] == "zip":
        pack(argv[3], argv[4], release_time(argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
