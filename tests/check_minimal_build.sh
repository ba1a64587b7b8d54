#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_minimal_build.sh BUILD_DIR: a packager's build of the tool alone.
# GoogleTest and Game Music Emu are hidden (GoogleTest's package lookup
# switched off, pkg-config pointed at an empty folder): with the tests off,
# configuring, building and installing vortil must work, and it runs songs
# on its own Z80 (it needs no library for that); with the tests on,
# configuring must fail and name the package and scripts/deps test.
set -eu
build=$1
src=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$build"
mkdir -p "$build/no-pkgconfig"
hide="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
export PKG_CONFIG_LIBDIR="$build/no-pkgconfig" PKG_CONFIG_PATH=

if cmake -S "$src" -B "$build/on" $hide -DVORTIL_TESTS=ON >"$build/on.log" 2>&1; then
    echo "FAIL: configuring the tests with GoogleTest hidden succeeded" >&2
    exit 1
fi
grep -q "libgtest-dev.*scripts/deps test" "$build/on.log" || {
    echo "FAIL: the configure error does not name libgtest-dev and scripts/deps test:" >&2
    cat "$build/on.log" >&2
    exit 1
}

for off in -DVORTIL_TESTS=OFF -DBUILD_TESTING=OFF; do
    rm -rf "$build/off"
    cmake -S "$src" -B "$build/off" $hide $off >"$build/off.log" 2>&1 || {
        echo "FAIL: configuring with $off and the test libraries hidden failed:" >&2
        cat "$build/off.log" >&2
        exit 1
    }
    grep -q "Game Music Emu not found" "$build/off.log" || {
        echo "FAIL: Game Music Emu was not hidden from the build with $off" >&2
        exit 1
    }
done
cmake --build "$build/off" -j "${JOBS:-2}" >"$build/build.log" 2>&1 || {
    echo "FAIL: building with the tests off failed:" >&2
    tail -20 "$build/build.log" >&2
    exit 1
}
cmake --install "$build/off" --prefix "$build/prefix" >/dev/null
"$build/prefix/bin/vortil" /? | grep -q "^VORTIL V0.0 By Tarrowby$"
[ ! -e "$build/prefix/bin/ay_play" ] || { echo "FAIL: ay_play was built without Game Music Emu" >&2; exit 1; }
mkdir -p "$build/demo"
cp "$src/examples/demo.ini" "$src/examples/player.bin" "$src/examples/tunes.bin" "$build/demo/"
(cd "$build/demo" && "$build/prefix/bin/vortil" demo >/dev/null) || { echo "FAIL: the demo was not built" >&2; exit 1; }
status=0
out=$(cd "$build/demo" && "$build/prefix/bin/vortil" /measure demo.ay 2>&1) || status=$?
[ "$status" -eq 0 ] && echo "$out" | grep -q "song 0" || {
    echo "FAIL: /measure of the demo: status $status, said: $out" >&2
    exit 1
}
echo "minimal build: configure fails with the tests on and names the package; tool alone built and installed, and it measures the demo"
