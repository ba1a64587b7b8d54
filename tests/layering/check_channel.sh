#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# One way to speak: the standard streams are written in src/platform only
# (and main() may start the run), errno becomes words there only, and no
# layer keeps a console of its own. Comments are not looked at. Prints each
# offending line as FILE:LINE: TEXT and ends with status 1 when there is one.
#
#   tests/layering/check_channel.sh SRC_DIR
set -eu
src="$1"
found=$(find "$src" -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
    case "$file" in "$src"/platform/* | */main.cpp) continue ;; esac
    # Lines with their comments cut off, and the quoted texts emptied.
    sed -e 's#//.*$##' -e 's/"\([^"\\]\|\\.\)*"/""/g' "$file" |
        grep -nE '(\b(printf|fprintf|vfprintf|puts|fputs|putchar|fputc|fwrite|fflush|perror|strerror)[[:space:]]*\()|std::(cout|cerr|clog)\b|\b(stdout|stderr)\b|standard_console' |
        sed "s#^#$file:#" || true
done)
if [ -n "$found" ]; then
    printf '%s\n' "$found"
    exit 1
fi
echo "the standard streams and errno's words are platform's alone"
