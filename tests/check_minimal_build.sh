#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_minimal_build.sh BUILD_DIR: a packager's build of the tool alone.
# GoogleTest and Game Music Emu are hidden (GoogleTest's package lookup
# switched off, pkg-config pointed at an empty folder), and z80ex is left
# out: with the tests off, configuring, building and installing vortil must
# work, and the commands that run songs must say that they are not there;
# with the tests on, configuring must fail and name the package and
# scripts/deps test.
set -eu
build=$1
src=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$build"
mkdir -p "$build/no-pkgconfig"
hide="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DVORTIL_Z80EX=OFF"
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
grep -q "z80ex not found" "$build/off.log" || { echo "FAIL: z80ex was not left out" >&2; exit 1; }
status=0
err=$("$build/prefix/bin/vortil" /measure GAME1.ay 2>&1 >/dev/null) || status=$?
[ "$status" -eq 2 ] && [ "$err" = "vortil: /measure is not available in this build: it needs the Z80 emulation (z80ex)" ] || {
    echo "FAIL: /measure without the emulation: status $status, said: $err" >&2
    exit 1
}
echo "minimal build: configure fails with the tests on and names the package; tool alone built and installed, /measure says it needs z80ex"
