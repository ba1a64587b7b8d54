#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Z80 core against z80ex on real songs: core_compare (built with the
# tests) over the development corpus beside the checkout, a minute (3,000
# frames) of every song of every file. Prints per file agree or the first
# frame that differs, then the totals. The corpus stays outside the
# project: without it the script says so and exits.
#   tests/tools/core_compare.sh [BUILD [FOLDER]]
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
folder=${2:-$top/../shared/corpus-dev/files}
tool=$build/tests/tools/core_compare
if [ ! -d "$folder" ]; then
    echo "core_compare.sh: no development corpus at $folder: nothing to compare"
    exit 0
fi
[ -x "$tool" ] || { echo "core_compare.sh: build $tool first (cmake --build $build --target core_compare)" >&2; exit 1; }
set -- "$folder"/*.ay
[ -e "$1" ] || { echo "core_compare.sh: no .ay file in $folder"; exit 0; }
exec "$tool" --frames 3000 "$@"
