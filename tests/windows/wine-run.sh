#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# wine-run.sh PREFIX PROGRAM [ARG...]: runs a Windows program under Wine in
# the private Wine prefix PREFIX (made on first use), quietly and without a
# display. The exit status is the program's.
#
# wine-run.sh --start PREFIX: makes the prefix if need be and starts one
# wineserver for it that stays up, whatever runs and ends, until
# wine-run.sh --stop PREFIX ends it (and any Windows program left in it).
# wine-run.sh --session PREFIX COMMAND [ARG...]: --start, COMMAND, --stop;
# the exit status is COMMAND's.
#
# Why a server that stays: Debian's wineserver wrapper passes -p0, so the
# server begins to shut down the moment no Windows program runs, and that
# takes seconds (the system processes are told to go, then killed). A
# program that starts meanwhile joins the dying server: it hangs or loses
# its connection ("recvmsg: Connection reset by peer"). Tests end and start
# all the time, so a run of them keeps one server from first to last.
#
# Why no address randomization: every Wine process maps the shared user
# data at the fixed address 0x7ffe0000. Debian's wine64 has no preloader to
# keep that address free, and the kernel puts the wine64 binary's heap at a
# random place up to 1 GiB above the binary (at 0x7d000000). About one start
# in a few thousand finds its heap there and dies before the program runs
# ("failed to map the shared user data"; to the parent, CreateProcess fails
# with ERROR_INTERNAL_ERROR). A test run starts hundreds of programs. With
# randomization off (setarch -R, which the programs Wine starts inherit)
# the heap follows the binary, far below that address.
set -eu

mode=run
case "${1:-}" in
--start | --stop | --session)
    mode=${1#--}
    shift
    ;;
esac
if [ $# -lt 1 ] || { [ "$mode" != start ] && [ "$mode" != stop ] && [ $# -lt 2 ]; }; then
    echo "usage: $0 [--start | --stop] PREFIX | --session PREFIX COMMAND [ARG...] | PREFIX PROGRAM [ARG...]" >&2
    exit 64
fi
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
shift
WINEPREFIX=$prefix
WINEDEBUG=-all
# No Mono or Gecko installer prompts: nothing here needs them.
WINEDLLOVERRIDES="mscoree,mshtml="
# Wine reads the command line in the host's locale: make it UTF-8, as the
# file names are.
LC_ALL=C.UTF-8
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES LC_ALL
unset DISPLAY WAYLAND_DISPLAY
# What Wine says while it boots or serves goes here, not to the tests'
# output; the server and the system processes keep it open as long as they
# live, and a pipe held open that long would keep ctest waiting.
log=$prefix/wine.log
# Where the system refuses the personality (some container profiles do),
# programs run as before.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    set_arch="setarch $(uname -m) -R"
else
    set_arch=
fi

# Runs "$@" holding the prefix's lock, so that one caller boots and the
# others wait. The lock's descriptor is not passed on: a wineserver started
# under it would hold the lock for as long as it lives.
with_lock() {
    (flock 9 && "$@" 9>&-) 9>"$prefix/.lock"
}

# Ends any server of the prefix still there (one shutting down after an
# earlier program, or one a stopped run left up), starts one that stays up
# and boots in it: the prefix is made on first use, and the system
# processes start now, once, rather than under the first programs.
up() {
    wineserver -k >>"$log" 2>&1 || true # fails when there is none
    wineserver -w >>"$log" 2>&1 &&
        wineserver -p >>"$log" 2>&1 &&
        $set_arch wineboot --init >>"$log" 2>&1 &&
        touch "$prefix/.booted"
}

# Ends the server (and any program left in it; it saves the registry
# first) and waits until it is gone.
down() {
    wineserver -k >>"$log" 2>&1 || true
    wineserver -w >>"$log" 2>&1
}

# A prefix made for a single program: booted and its server ended before
# the program starts, so that it never meets the boot's server shutting
# down.
boot_alone() {
    [ -f "$prefix/.booted" ] || { up && down; }
}

fail() {
    echo "wine-run.sh: $* (see $log)" >&2
    exit 1
}

[ -n "$set_arch" ] || [ "$mode" = run ] || [ "$mode" = stop ] ||
    echo "wine-run.sh: setarch -R is refused here: a Wine program may, rarely, fail to start" >&2

case $mode in
start) with_lock up || fail "cannot start a wineserver in $prefix" ;;
stop) with_lock down ;;
session)
    with_lock up || fail "cannot start a wineserver in $prefix"
    trap 'with_lock down' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    status=0
    "$@" || status=$?
    exit $status
    ;;
run)
    [ -f "$prefix/.booted" ] || with_lock boot_alone || fail "cannot make the Wine prefix $prefix"
    exec $set_arch wine "$@"
    ;;
esac
