#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install puts the program and its manual page under the prefix.
set -eu
build="$1"
prefix=$(mktemp -d /tmp/vortil-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/vortil" ] || { echo "bin/vortil missing"; exit 1; }
[ -x "$prefix/bin/ay_play" ] || { echo "bin/ay_play missing"; exit 1; }
[ -f "$prefix/share/man/man1/vortil.1" ] || { echo "share/man/man1/vortil.1 missing"; exit 1; }
"$prefix/bin/vortil" /? | grep -q "^VORTIL V0.0 By Tarrowby$"
