# shellcheck shell=bash
# Sourced by the scripts that build, test or run Wine: what they run gets a UTF-8 character type
# when the environment gives none (a container's root sets no LANG, and LANG=C is ASCII too). In
# an ASCII locale Wine cannot turn Chinese folder names into file names, nor xdotool type Chinese.
# C.UTF-8 comes with every Debian's C library. A UTF-8 locale of the user's own is left as it is.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi
