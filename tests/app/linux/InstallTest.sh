#!/usr/bin/env bash
# Installs the build into a scratch folder and checks the tree a user gets.
# Usage: InstallTest.sh BUILD_DIR PREFIX DRIVE_C
#   PREFIX: the build's install prefix; DRIVE_C: the folder the program takes for drive C
set -euo pipefail
build=$1
prefix=$2
drive_c=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@" >"$tmp/out" 2>&1; then pass "$what"; else fail "$what"; cat "$tmp/out" >&2; fi
}
is_elf() { file -L "$1" | grep -q "ELF"; }
png_size() { file "$1" | grep -q "PNG image data, $2 x $2,"; }
has_key() { grep -qx "$2" "$1"; }
filled_in() { ! grep -n "@[A-Z_]*@" "$1"; }
not_in() { ! grep -nF "$2" "$1"; }

echo "== cmake --install into a scratch DESTDIR"
DESTDIR="$tmp/root" cmake --install "$build" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log" >&2; exit 1; }
root=$tmp/root
apps=$root$prefix/share/applications/org.lintuvo.Lintuvo.desktop
metainfo=$root$prefix/share/metainfo/org.lintuvo.Lintuvo.metainfo.xml

check "program in bin" test -x "$root$prefix/bin/lintuvo"
check "program is an ELF executable" is_elf "$root$prefix/bin/lintuvo"
check "voice module at drive C" is_elf "$root$drive_c/going32/govcapi.dll"
check "library probe in libexec" test -x "$root$prefix/libexec/lintuvo/lintuvo-probe"
check "library probe is an ELF executable" is_elf "$root$prefix/libexec/lintuvo/lintuvo-probe"
check "desktop entry valid" desktop-file-validate "$apps"
check "desktop entry starts lintuvo" has_key "$apps" "Exec=lintuvo"
check "desktop entry names icon lintuvo" has_key "$apps" "Icon=lintuvo"
check "desktop entry in Education" grep -qE "^Categories=(.*;)?Education;" "$apps"
check "desktop entry has a Chinese name" grep -qE "^Name\[zh_TW\]=.+" "$apps"
check "metainfo valid" appstreamcli validate --pedantic --no-net "$metainfo"
check "metainfo launches the desktop entry" \
    grep -q "<launchable type=\"desktop-id\">org.lintuvo.Lintuvo.desktop</launchable>" "$metainfo"
for size in 16 32 48 64 128 256; do
    icon=$root$prefix/share/icons/hicolor/${size}x${size}/apps/lintuvo.png
    check "icon ${size}x${size}" png_size "$icon" "$size"
done
check "scalable icon" grep -q "<svg" "$root$prefix/share/icons/hicolor/scalable/apps/lintuvo.svg"
man_page=$root$prefix/share/man/man1/lintuvo.1
check "manual page" test -f "$man_page"
check "manual page names the voice module's path" grep -qF "$drive_c/going32/govcapi.dll" "$man_page"
check "manual page filled in" filled_in "$man_page"
readme=$root$prefix/share/doc/lintuvo/README
check "read-me for parents" grep -q "^# Lintuvo, for parents" "$readme"
check "read-me says what the panels do" grep -qF "**正數**" "$readme"
check "read-me says where the voice comes from" grep -q "^### Where the voice comes from" "$readme"
check "read-me ends before the developers' part" not_in "$readme" "scripts/test"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
