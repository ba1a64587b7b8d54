#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The packages of `make package`, as a user gets them. The Debian package:
# its files (vortil, ay_play, the manual page, the licence, nothing else) and its
# dependencies; installed with dpkg -i, the installed vortil runs the demo
# from a folder of its own and writes the AY file the build tree writes,
# the installed ay_play plays it, man finds the page; removed with dpkg -r,
# none of its files is left. The zip: vortil.exe, README.txt (CR LF, for
# Notepad) and LICENSE.txt in one folder.
#
#   sh tests/check_package.sh BUILD_DIR VORTIL.deb [VORTIL.zip]
#
# Runs as root (dpkg installs into /usr) on a machine where no vortil is
# installed in /usr; anything it installed is removed again however it ends.
set -eu
build=$(cd "$1" && pwd)
deb=$(realpath "$2")
zip=${3:+$(realpath "$3")}
source=$(cd "$(dirname "$0")/.." && pwd)
files="/usr/bin/vortil /usr/bin/ay_play /usr/share/man/man1/vortil.1 /usr/share/doc/vortil/copyright"

fail() {
    echo "check_package: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "run as root: dpkg installs the package into /usr"
[ -f "$deb" ] || fail "no package $deb"

work=$(mktemp -d /tmp/vortil-package-XXXXXX)
installed=""
cleanup() {
    [ -n "$installed" ] && dpkg -r vortil >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# What the package holds: exactly these files, and what ay_play needs.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/contents"
printf '%s\n' ./usr/bin/ay_play ./usr/bin/vortil ./usr/share/doc/vortil/copyright ./usr/share/man/man1/vortil.1 \
    >"$work/expected"
diff "$work/expected" "$work/contents" >&2 ||
    fail "the package holds other files than vortil, ay_play, the manual page and the licence"
[ "$(dpkg-deb -f "$deb" Package)" = vortil ] || fail "the package is not named vortil"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libgme libc6 libstdc++; do
    printf '%s\n' "$depends" | grep -q "$needed" || fail "Depends names no $needed: $depends"
done
# Songs run on vortil's own Z80: z80ex is the tests' second opinion only.
case "$depends" in *z80ex*) fail "Depends names z80ex: $depends" ;; esac

# Nothing of vortil in /usr before: the files found after are the package's.
dpkg-query -W -f='${Status}' vortil 2>/dev/null | grep -q "ok installed" &&
    fail "a vortil package is installed already: dpkg -r vortil first"
for f in $files; do
    [ ! -e "$f" ] || fail "$f is there already: it would be replaced, then removed"
done
! MANPATH=/usr/share/man man -w vortil >/dev/null 2>&1 || fail "man finds a vortil page before the install"

# Installed; the page is included explicitly where dpkg is told to leave
# out manual pages (as in slim container images).
installed=yes
dpkg -i --path-include='/usr/share/man/man1/vortil.1*' "$deb" >/dev/null
for f in $files; do
    [ -f "$f" ] || fail "$f is not installed"
done
version=$(/usr/bin/vortil --version)
[ "$version" = "$("$build/vortil" --version)" ] || fail "the installed vortil says: $version"
echo "$version"
page=$(MANPATH=/usr/share/man man -w vortil) || fail "man -w vortil finds no page"
[ "$page" = /usr/share/man/man1/vortil.1 ] || fail "man -w vortil finds $page"
if ldd /usr/bin/ay_play | grep -q "not found"; then
    ldd /usr/bin/ay_play >&2
    fail "ay_play needs a library that is not installed"
fi

# The demo from the installed files, beside the build tree's.
for dir in installed built; do
    mkdir "$work/$dir"
    cp "$source/examples/demo.ini" "$source/examples/player.bin" "$source/examples/tunes.bin" "$work/$dir/"
done
(cd "$work/installed" && /usr/bin/vortil demo) >/dev/null || fail "the installed vortil cannot build the demo"
(cd "$work/built" && "$build/vortil" demo) >/dev/null || fail "the build tree's vortil cannot build the demo"
cmp "$work/installed/demo.ay" "$work/built/demo.ay" || fail "the installed vortil writes another demo.ay"
listing=$(cd "$work/installed" && /usr/bin/ay_play demo.ay) || fail "the installed ay_play cannot list demo.ay"
printf '%s\n' "$listing" | grep -q "^tracks: 3$" || fail "the installed ay_play lists: $listing"
(cd "$work/installed" && /usr/bin/ay_play demo.ay 0 0.5 --wav 0.wav) >/dev/null ||
    fail "the installed ay_play cannot play track 0"
[ "$(wc -c <"$work/installed/0.wav")" -eq $((44 + 22050 * 4)) ] || fail "the installed ay_play wrote no 0.5 s of sound"
echo "demo.ay built, identical to the build tree's, and played by the installed files"

# Removed: nothing of it left.
dpkg -r vortil >/dev/null
installed=""
for f in $files; do
    [ ! -e "$f" ] || fail "$f is left after dpkg -r"
done
dpkg-query -W -f='${Status}' vortil 2>/dev/null | grep -q "ok installed" && fail "dpkg still has vortil installed"
! MANPATH=/usr/share/man man -w vortil >/dev/null 2>&1 || fail "man finds a vortil page after dpkg -r"
echo "$(basename "$deb"): installed, run and removed"

[ -n "$zip" ] || exit 0
[ -f "$zip" ] || fail "no zip $zip"
folder=$(basename "$zip" .zip)
cmake -E tar tf "$zip" | sort >"$work/zip-contents"
printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/vortil.exe" >"$work/zip-expected"
sed 's:/$::' "$work/zip-contents" | grep -vx "$folder" | diff "$work/zip-expected" - >&2 ||
    fail "the zip holds other files than vortil.exe, README.txt and LICENSE.txt in $folder"
(cd "$work" && cmake -E tar xf "$zip")
[ "$(head -c 2 "$work/$folder/vortil.exe")" = MZ ] || fail "vortil.exe in the zip is no Windows program"
readme="$work/$folder/README.txt"
head -n 1 "$readme" | grep -q "^VORTIL .* for Windows" || fail "README.txt is not the README for Windows"
[ "$(grep -c "$(printf '\r')\$" "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt has lines without CR LF"
grep -q "@" "$readme" && fail "README.txt has a placeholder left: $(grep "@" "$readme" | head -n 1)"
echo "$(basename "$zip"): vortil.exe, README.txt and LICENSE.txt"
