#!/usr/bin/python3
"""Fills a template with the releases that debian/changelog records, so that the metainfo and the
manual page never name a version or a date of their own.

Usage: release_from_changelog.py CHANGELOG TEMPLATE OUTPUT [--project-version V] [--set NAME=VALUE]...

In TEMPLATE, @RELEASES@ on a line of its own becomes one AppStream <release> per upstream version,
newest first, dated and described by the first entry of that version; @RELEASE_VERSION@ and
@RELEASE_MONTH@ ("December 2026") are those of the newest entry; --set adds other @NAME@s.
With --project-version, a newest entry of another version is an error.
"""

import argparse
import email.utils
import re
import sys
from xml.sax.saxutils import escape, quoteattr

HEADER = re.compile(r"^(\S+) \(([^()\s]+)\) [^;]+;")
TRAILER = re.compile(r"^ -- .+ <.+>  (.+)$")
MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December")


def upstream(version):
    """The version without its epoch and Debian revision."""
    version = re.sub(r"^\d+:", "", version)
    return version.rsplit("-", 1)[0] if "-" in version else version


def read_entries(path):
    """Returns the entries, newest first: dicts of version, date and items (one string each)."""
    entries, entry = [], None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            header, trailer = HEADER.match(line), TRAILER.match(line)
            if header:
                entry = {"version": header.group(2), "items": []}
            elif entry is None:
                if line.strip():
                    sys.exit(f"{path}:{number}: an entry must start with its header line")
            elif trailer:
                try:
                    entry["date"] = email.utils.parsedate_to_datetime(trailer.group(1))
                except (TypeError, ValueError):
                    sys.exit(f"{path}:{number}: no date in the trailer line")
                entries.append(entry)
                entry = None
            elif line.startswith("  * "):
                entry["items"].append(line[4:].strip())
            elif line.startswith("    ") and entry["items"]:
                entry["items"][-1] += " " + line.strip()
    if entry is not None:
        sys.exit(f"{path}: the last entry has no trailer line")
    if not entries:
        sys.exit(f"{path}: no entries")
    return entries


def releases(entries, indent):
    """AppStream <release> elements: one per upstream version, from its first (oldest) entry."""
    first = {}
    for entry in entries:  # newest first, so the oldest of each version is seen last
        first[upstream(entry["version"])] = entry
    lines = []
    for version, entry in first.items():
        lines.append(f'<release version={quoteattr(version)} '
                     f'date="{entry["date"].date().isoformat()}">')
        if entry["items"]:
            lines.append("  <description>")
            lines += [f"    <p>{escape(item)}</p>" for item in entry["items"]]
            lines.append("  </description>")
        lines.append("</release>")
    return "\n".join(indent + line for line in lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("changelog")
    parser.add_argument("template")
    parser.add_argument("output")
    parser.add_argument("--project-version")
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE")
    args = parser.parse_args()

    entries = read_entries(args.changelog)
    newest = entries[0]
    version = upstream(newest["version"])
    if args.project_version and version != args.project_version:
        sys.exit(f"{args.changelog} is at {version}, the project at {args.project_version}: "
                 "add an entry for this version")
    values = {"RELEASE_VERSION": version,
              "RELEASE_MONTH": f'{MONTHS[newest["date"].month - 1]} {newest["date"].year}'}
    for pair in args.set:
        name, _, value = pair.partition("=")
        values[name] = value

    with open(args.template, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"^([ \t]*)@RELEASES@$", lambda m: releases(entries, m.group(1)), text,
                  flags=re.M)
    text = re.sub(r"@([A-Z_]+)@", lambda m: values.get(m.group(1), m.group(0)), text)
    left = re.findall(r"@[A-Z_]+@", text)
    if left:
        sys.exit(f"{args.template}: nothing to put in for {', '.join(sorted(set(left)))}")
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
