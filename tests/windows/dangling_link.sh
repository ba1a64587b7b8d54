#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# dangling_link.sh PREFIX VORTIL_EXE: /unpack under Wine where a symbolic
# link to nothing stands at NAME.ini or at a code file's name. The link
# counts as something: exit 2 with the message, the link kept as it was,
# nothing written. Windows programs cannot make such a link under Wine, so
# the shell makes it.
set -eu
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
vortil=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An AY file of two code files: unpack writes demo-1.bin, demo-2.bin, demo.ini.
mkdir "$work/inputs"
printf 'newsong=1\ncodename1=a.bin\ncodestartaddr1=0x8000\nnewsong=1\ncodename1=b.bin\ncodestartaddr1=0x9000\n' \
    >"$work/inputs/demo.ini"
printf 'a' >"$work/inputs/a.bin"
printf 'b' >"$work/inputs/b.bin"
(cd "$work/inputs" && sh "$here/wine-run.sh" "$prefix" "$vortil" demo) || { echo "FAIL: the AY file does not build" >&2; exit 1; }

fail=0
for name in demo.ini demo-2.bin; do
    dir="$work/$name.d"
    mkdir "$dir"
    cp "$work/inputs/demo.ay" "$dir/"
    ln -s elsewhere/new.file "$dir/$name"
    status=0
    (cd "$dir" && sh "$here/wine-run.sh" "$prefix" "$vortil" /unpack demo) >"$work/out" 2>"$work/err" || status=$?
    err=$(tr -d '\r' <"$work/err")
    left=$(ls "$dir" | tr '\n' ' ')
    [ "$status" -eq 2 ] || { echo "FAIL: $name: exit status $status, not 2" >&2; fail=1; }
    [ "$err" = "vortil: $name: exists already: nothing was unpacked" ] || { echo "FAIL: $name: standard error: $err" >&2; fail=1; }
    [ -L "$dir/$name" ] && [ "$(readlink "$dir/$name")" = elsewhere/new.file ] ||
        { echo "FAIL: $name: the link is gone or changed" >&2; fail=1; }
    [ "$left" = "$(printf '%s\n' demo.ay "$name" | sort | tr '\n' ' ')" ] || { echo "FAIL: $name: files left: $left" >&2; fail=1; }
done
[ $fail -eq 0 ] && echo "a link to nothing at demo.ini and at demo-2.bin: kept, nothing unpacked, status 2"
exit $fail
