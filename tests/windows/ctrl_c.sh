#!/bin/sh
# ctrl_c.sh PREFIX HELPER_EXE: a Ctrl-C while the Windows build writes its
# temporary. Wine hands SIGINT to the program's console control handlers as
# CTRL_C_EVENT, as a Ctrl-C in a console does on Windows. The run must end
# with STATUS_CONTROL_C_EXIT (0xC000013A; its low byte 58 is what Wine
# passes on), leave no temporary behind and keep the older GAME1.ay.
set -eu
prefix=$1
helper=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cd "$work/run"
printf '%s\n' newsong=1 codename1=PLAYER.BIN codestartaddr1=0x8000 >GAME1.ini
head -c 600 /dev/zero >PLAYER.BIN
printf 'an AY file of an earlier run' >GAME1.ay

sh "$here/wine-run.sh" "$prefix" "$helper" "$work/writing" &
pid=$!
tries=0
while [ ! -e "$work/writing" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ] || ! kill -0 $pid 2>/dev/null; then
        echo "FAIL: the helper never reached its write" >&2
        exit 1
    fi
    sleep 0.1
done
kill -INT $pid
status=0
wait $pid || status=$?

left=$(ls | tr '\n' ' ')
fail=0
[ "$status" -eq 58 ] || { echo "FAIL: exit status $status, not 58 (STATUS_CONTROL_C_EXIT)" >&2; fail=1; }
[ "$left" = "GAME1.ay GAME1.ini PLAYER.BIN " ] || { echo "FAIL: files left: $left" >&2; fail=1; }
[ "$(cat GAME1.ay)" = "an AY file of an earlier run" ] || { echo "FAIL: GAME1.ay changed" >&2; fail=1; }
[ $fail -eq 0 ] && echo "Ctrl-C: temporary removed, old GAME1.ay kept, status 58"
exit $fail
