#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install puts the programs and their manual pages (compressed,
# as doc/ has them) under the prefix.
set -eu
build="$1"
source=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mktemp -d /tmp/vortil-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/vortil" ] || { echo "bin/vortil missing"; exit 1; }
[ -x "$prefix/bin/ay_play" ] || { echo "bin/ay_play missing"; exit 1; }
for page in vortil ay_play; do
    [ -f "$prefix/share/man/man1/$page.1.gz" ] || { echo "share/man/man1/$page.1.gz missing"; exit 1; }
    gzip -dc "$prefix/share/man/man1/$page.1.gz" | cmp -s - "$source/doc/$page.1" ||
        { echo "share/man/man1/$page.1.gz is not doc/$page.1"; exit 1; }
done
"$prefix/bin/vortil" /? | grep -q "^VORTIL V0.0 By Tarrowby$"
