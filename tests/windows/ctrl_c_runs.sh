#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# ctrl_c_runs.sh PREFIX VORTIL_EXE unpack|build [RUNS]: real Ctrl-Cs at
# random moments while the Windows build unpacks an AY file of 128 code
# files, or builds one from a long description of 128 code files over an
# older AY file. Wine hands SIGINT to the program's console control
# handlers as CTRL_C_EVENT, as a Ctrl-C in a console does on Windows.
# The moments fall between the program's start (for an unpack, its first
# temporary; for a build, the description open) and a whole run's end:
# before that, Wine itself is still starting.
#
# Every run must end within 5 seconds (a hang is a failure, and the run is
# killed), and either complete (status 0, every file whole) or end by the
# Ctrl-C (status 58, the low byte of STATUS_CONTROL_C_EXIT that Wine passes
# on) with nothing of its own left: for an unpack only the AY file, for a
# build the older AY file as it was, or the whole new one when it was in
# place already. No temporary either way.
set -eu
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
vortil=$(realpath "$2")
mode=$3
runs=${4:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wine_run() { sh "$here/wine-run.sh" "$prefix" "$vortil" "$@"; }

# Lists a directory with each file's checksum, to compare whole states.
state() { (cd "$1" && for f in $(ls | sort); do printf '%s %s\n' "$f" "$(cksum <"$f")"; done); }

# The inputs: 128 one-byte code files, 128 songs, each with a length so that
# no song is run.
mkdir "$work/inputs"
i=1
while [ $i -le 128 ]; do
    printf 'newsong=1\nsonglen=1\ncodename1=f%d.bin\ncodestartaddr1=0x8000\n' $i
    printf "\\$(printf %03o $((i + 32)))" >"$work/inputs/f$i.bin"
    i=$((i + 1))
done >"$work/inputs/songs"
# A build reads for a while first: remarks before the songs.
if [ "$mode" = build ]; then
    line=$(printf '%01000d' 0)
    awk -v line=";$line" 'BEGIN { for (i = 0; i < 20000; ++i) print line }' >"$work/inputs/m.ini"
fi
cat "$work/inputs/songs" >>"$work/inputs/m.ini"
rm "$work/inputs/songs"
(cd "$work/inputs" && wine_run m) || { echo "FAIL: the inputs do not build" >&2; exit 1; }
cp "$work/inputs/m.ay" "$work/m.ay"

# The state before a run, and the state of a whole run.
mkdir "$work/before" "$work/whole"
if [ "$mode" = unpack ]; then
    cp "$work/m.ay" "$work/before/"
    (cd "$work/whole" && cp "$work/m.ay" . && wine_run /unpack m) || { echo "FAIL: a whole unpack fails" >&2; exit 1; }
else
    cp "$work/inputs"/* "$work/before/"
    printf 'an AY file of an earlier run' >"$work/before/m.ay"
    cp "$work/inputs"/* "$work/whole/"
fi
before=$(state "$work/before")
whole=$(state "$work/whole")

# Starts vortil in directory $1 in the background (pid in $pid) and waits
# until it is at work, or has ended.
start() {
    if [ "$mode" = unpack ]; then
        (cd "$1" && exec sh "$here/wine-run.sh" "$prefix" "$vortil" /unpack m) >/dev/null 2>&1 &
        pid=$!
        while kill -0 $pid 2>/dev/null && [ "$(ls "$1" | wc -l)" -lt 2 ]; do :; done
    else
        (cd "$1" && exec sh "$here/wine-run.sh" "$prefix" "$vortil" m) >/dev/null 2>&1 &
        pid=$!
        while kill -0 $pid 2>/dev/null && ! ls -l /proc/$pid/fd 2>/dev/null | grep -q '/m\.ini$'; do :; done
    fi
}

# How long a whole run is at work, in microseconds: the Ctrl-Cs fall within it.
mkdir "$work/timed"
cp "$work/before"/* "$work/timed/"
start "$work/timed"
begin=$(date +%s%N)
wait $pid || { echo "FAIL: a whole run fails" >&2; exit 1; }
span=$((($(date +%s%N) - begin) / 1000))
[ "$(state "$work/timed")" = "$whole" ] || { echo "FAIL: a whole run differs" >&2; exit 1; }

fail=0
complete=0
ended=0
wine_hangs=0
run=1
while [ $run -le $runs ]; do
    dir="$work/run$run"
    mkdir "$dir"
    cp "$work/before"/* "$dir/"
    start "$dir"
    delay=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    delay=$((delay % span))
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -INT $pid 2>/dev/null || true
    # Within 5 seconds of the Ctrl-C the run has ended, or it hangs.
    waited=0
    while kill -0 $pid 2>/dev/null && [ $waited -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    wine_exit=0
    if kill -0 $pid 2>/dev/null; then
        # Wine 8 itself can hang in ending a process from its Ctrl-C
        # thread, after the program's own thread is gone, whatever the
        # program is (one that only counts in a loop does too). Such a run
        # has done all it does, but for the status Wine never gives: its
        # files must be right. A run whose own thread still lives hangs in
        # the program.
        if [ "$(cut -d' ' -f3 /proc/$pid/stat 2>/dev/null)" = Z ]; then
            wine_exit=1
            wine_hangs=$((wine_hangs + 1))
        else
            echo "FAIL: run $run (Ctrl-C after ${delay} us) still runs 5 s after the Ctrl-C" >&2
            fail=1
        fi
        kill -KILL $pid 2>/dev/null || true
    fi
    status=0
    wait $pid || status=$?
    now=$(state "$dir")
    if [ $wine_exit -eq 1 ] && { [ "$now" = "$before" ] || { [ "$mode" = build ] && [ "$now" = "$whole" ]; }; }; then
        ended=$((ended + 1))
    elif [ "$status" -eq 0 ] && [ "$now" = "$whole" ]; then
        complete=$((complete + 1))
    elif [ "$status" -eq 58 ] && [ "$now" = "$before" ]; then
        ended=$((ended + 1))
    elif [ "$mode" = build ] && [ "$status" -eq 58 ] && [ "$now" = "$whole" ]; then
        # The new file was in place when the Ctrl-C came: a build that is
        # ended then leaves it, as it would the old one.
        ended=$((ended + 1))
    else
        echo "FAIL: run $run (Ctrl-C after ${delay} us): status $status, files left:" $(ls "$dir" | grep -v '^f[0-9]*\.bin$' | head -5) >&2
        fail=1
    fi
    rm -rf "$dir"
    run=$((run + 1))
done
echo "$mode: $runs Ctrl-Cs within ${span} us: $complete runs complete, $ended ended by the Ctrl-C with nothing left" \
    "($wine_hangs of them hung in Wine's own exit)"
# Most Ctrl-Cs must have come while the run was at work, or the rule was
# not put to the test.
if [ $ended -lt $((runs / 4)) ]; then
    echo "FAIL: only $ended of $runs runs were ended by the Ctrl-C" >&2
    fail=1
fi
exit $fail
