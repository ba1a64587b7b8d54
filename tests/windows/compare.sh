#!/bin/sh
# compare.sh [--corrupt | --self-test] LINUX_VORTIL WINDOWS_VORTIL_EXE
#
# Runs the Linux vortil and the Windows vortil.exe (under Wine, in the
# prefix beside the executable) on the same inputs, case by case, each in a
# fresh copy of the case's folder, and compares what they leave: the exit
# status, standard output (Windows ends its lines with CR LF: the CRs are
# dropped first), the names of all files, and every file byte for byte, AY
# files above all. Each case also says what must become of NAME.ay
# (written, kept as it was, or absent), checked on both.
#
# --corrupt flips one byte of every AY file the Windows build leaves before
# the comparison, so every case that has one must fail.
# --self-test runs --corrupt and succeeds only if the comparison failed
# exactly on those cases: proof that a differing AY file cannot pass.
set -eu

mode=compare
case "${1:-}" in
--corrupt | --self-test)
    mode=${1#--}
    shift
    ;;
esac
if [ $# -ne 2 ]; then
    echo "usage: $0 [--corrupt | --self-test] LINUX_VORTIL WINDOWS_VORTIL_EXE" >&2
    exit 64
fi
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
linux=$(realpath "$1")
exe=$(realpath "$2")
prefix=$(dirname "$exe")/wine

if [ "$mode" = self-test ]; then
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    if sh "$0" --corrupt "$linux" "$exe" >"$log" 2>&1; then
        cat "$log"
        echo "compare.sh self-test FAILED: corrupted Windows AY files passed the comparison" >&2
        exit 1
    fi
    corrupted=$(grep -c '^corrupted ' "$log" || true)
    caught=$(grep -c '^DIFFERS .*\.ay$' "$log" || true)
    if [ "$corrupted" -eq 0 ] || [ "$caught" -ne "$corrupted" ]; then
        cat "$log"
        echo "compare.sh self-test FAILED: $corrupted AY files corrupted, $caught differences found" >&2
        exit 1
    fi
    echo "compare.sh self-test passed: all $corrupted corrupted AY files were found to differ"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=0
failed=0

say() { printf '%s\n' "$*"; }

# Flips the lowest bit of the byte in the middle of file $1.
corrupt() {
    size=$(wc -c <"$1")
    [ "$size" -gt 0 ] || return 0
    at=$((size / 2))
    byte=$(od -An -tu1 -j "$at" -N 1 "$1" | tr -d ' ')
    printf "\\$(printf %03o $((byte ^ 1)))" | dd of="$1" bs=1 seek="$at" conv=notrunc 2>/dev/null
    say "corrupted $1"
}

# run_case NAME EXPECT AYFILE ARG...: runs both builds on a copy of
# $work/in and compares. EXPECT is written, kept or absent for AYFILE.
run_case() {
    name=$1 expect=$2 ay=$3
    shift 3
    cases=$((cases + 1))
    ok=1
    for side in lin win; do
        rm -rf "${work:?}/$side"
        cp -R "$work/in" "$work/$side"
    done
    status_lin=0
    (cd "$work/lin" && exec "$linux" "$@") >"$work/lin.out" 2>"$work/lin.err" || status_lin=$?
    status_win=0
    (cd "$work/win" && exec sh "$here/wine-run.sh" "$prefix" "$exe" "$@") >"$work/win.out" 2>"$work/win.err" ||
        status_win=$?
    if [ "$mode" = corrupt ]; then
        find "$work/win" -name '*.ay' -type f | sort | while read -r f; do corrupt "$f"; done
    fi

    if [ "$status_lin" != "$status_win" ]; then
        say "DIFFERS $name: exit status $status_lin on Linux, $status_win on Windows"
        ok=0
    fi
    tr -d '\r' <"$work/win.out" >"$work/win.lf"
    if ! cmp -s "$work/lin.out" "$work/win.lf"; then
        say "DIFFERS $name: standard output"
        diff "$work/lin.out" "$work/win.lf" | head -20 || true
        ok=0
    fi
    (cd "$work/lin" && find . | sort) >"$work/lin.names"
    (cd "$work/win" && find . | sort) >"$work/win.names"
    if ! cmp -s "$work/lin.names" "$work/win.names"; then
        say "DIFFERS $name: the files left"
        diff "$work/lin.names" "$work/win.names" || true
        ok=0
    fi
    (cd "$work/lin" && find . -type f | sort) >"$work/lin.files"
    while read -r f; do
        if [ -f "$work/win/$f" ] && ! cmp -s "$work/lin/$f" "$work/win/$f"; then
            say "DIFFERS $name: $f"
            ok=0
        fi
    done <"$work/lin.files"
    for side in lin win; do
        case $expect in
        written) [ -f "$work/$side/$ay" ] && ! cmp -s "$work/in/$ay" "$work/$side/$ay" ;;
        kept) cmp -s "$work/in/$ay" "$work/$side/$ay" ;;
        absent) [ ! -e "$work/$side/$ay" ] ;;
        esac || {
            say "WRONG $name: $ay not $expect ($side)"
            ok=0
        }
    done
    if [ "$ok" = 1 ]; then
        say "same    $name"
    else
        sed 's/^/  linux stderr: /' "$work/lin.err"
        sed 's/^/  wine stderr:  /' "$work/win.err"
        failed=$((failed + 1))
    fi
}

# A fresh input folder for the next case.
fresh() {
    rm -rf "${work:?}/in"
    mkdir -p "$work/in"
}

# Writes stdin to $work/in/$1, making its folder.
put() {
    mkdir -p "$(dirname "$work/in/$1")"
    cat >"$work/in/$1"
}

# Bytes 0 to 255, then again: every byte that text mode would touch (LF,
# CR, 0x1A, NUL) inside a code file, $1 bytes long.
all_bytes() {
    i=0
    while [ $i -lt 256 ]; do
        printf "\\$(printf %03o $i)"
        i=$((i + 1))
    done >"$work/bytes256"
    while :; do cat "$work/bytes256"; done 2>/dev/null | head -c "$1"
}

first_example() {
    printf '%s\n' creator=Me misc=Demo allcodename1=PLAYER.BIN allcodestartaddr1=0x8000 \
        allstack=0xF000 alljpaddr=0x8000 allintaddr=0x8006 newsong=1 songname=Tune areg=5
}

old_ay() { printf 'an AY file of an earlier run\r\n\032'; }

# ---- the cases -------------------------------------------------------------

fresh
cp "$top/examples/demo.ini" "$top/examples/player.bin" "$top/examples/tunes.bin" "$work/in/"
run_case "demo" written demo.ay demo

fresh
first_example | put GAME1.ini
all_bytes 600 | put PLAYER.BIN
run_case "first worked example" written GAME1.ay GAME1

fresh
printf '%s\n' "; remark" creator=Me 'misc="Demo disk"' allcodename1=PLAYER.BIN allcodestartaddr1=#8000 \
    'allstack=$F000' alljpaddr=0x8000 allintaddr=dummy newsong=1 songname=Title areg=1 newsong=2 \
    'songname="Game over"' codename2=TUNE2.BIN codestartaddr2=0xC000 startsong=this | put GAME1.ini
all_bytes 600 | put PLAYER.BIN
all_bytes 1100 | tail -c 1000 | put TUNE2.BIN
run_case "second worked example, with the listing" written GAME1.ay GAME1 /debug

fresh
first_example | sed 's/$/\r/' | put GAME1.ini
all_bytes 600 | put PLAYER.BIN
run_case "CR LF description" written GAME1.ay GAME1.INI

fresh
printf 'newsong=1\r\ncodename1=A.BIN\r\ncodestartaddr1=0x8000\r\n\032codename2=B.BIN\r\ncodestartaddr2=1\r\n' |
    put GAME1.ini
printf '\032\r\n\n\r\032\000\r' | put A.BIN
run_case "0x1A ends the description; CR, LF, 0x1A inside a code file" written GAME1.ay GAME1

fresh
printf '%s\n' newsong=1 'codename1=lib\P.BIN' codestartaddr1=0x8000 'codename2=lib\deep\T.BIN' \
    codestartaddr2=0xC000 | put 'sub/GAME1.ini'
all_bytes 300 | put lib/P.BIN
all_bytes 77 | put lib/deep/T.BIN
run_case "backslashes in the argument and in code file names" written 'sub/GAME1.ay' 'sub\GAME1'

fresh
printf '%s\n' newsong=1 codename1=lib/P.BIN codestartaddr1=0x8000 codename2=./lib/../lib/deep/T.BIN \
    codestartaddr2=0xC000 | put 'sub/GAME1.ini'
all_bytes 300 | put lib/P.BIN
all_bytes 77 | put lib/deep/T.BIN
run_case "slashes in the argument and in code file names" written 'sub/GAME1.ay' 'sub/GAME1.txt'

fresh
first_example | put GAME1.ini
all_bytes 600 | put PLAYER.BIN
old_ay | put GAME1.ay
run_case "an existing AY file replaced" written GAME1.ay GAME1

fresh
first_example | put GAME1.ini
old_ay | put GAME1.ay
run_case "a missing code file keeps the old AY file" kept GAME1.ay GAME1 /debug

fresh
printf '%s\n' newsong=1 codename1=A codestartaddr1=1 codename2=B codestartaddr2=2 | put GAME1.ini
all_bytes 40000 | put A
printf 'b' | put B
old_ay | put GAME1.ay
run_case "an overstretched pointer keeps the old AY file" kept GAME1.ay GAME1

fresh
printf 'songname=early\nnewsong=1\n' | put GAME1.ini
old_ay | put GAME1.ay
run_case "a faulty description keeps the old AY file" kept GAME1.ay GAME1

fresh
first_example | put GAME1.ini
all_bytes 600 | put PLAYER.BIN
mkdir "$work/in/GAME1.ay"
run_case "NAME.ay is a folder" absent GAME1.ay/GAME1.ay GAME1

fresh
printf '%s\n' 'creator=Zoë' 'misc=Ünïcödé ✓' 'allcodename1=Lecteur/Lécteur♪.bin' allcodestartaddr1=0x8000 \
    newsong=1 'songname=Mélodie' newsong=1 'songname=曲' 'codename2=日本/曲.bin' codestartaddr2=0xC000 |
    put 'Chansons é/Mélodie✓.ini'
all_bytes 500 | put 'Lecteur/Lécteur♪.bin'
all_bytes 100 | put '日本/曲.bin'
old_ay | put 'Chansons é/Mélodie✓.ay'
run_case "non-ASCII names, with the listing" written 'Chansons é/Mélodie✓.ay' 'Chansons é/Mélodie✓' /debug

# ---- songs run: what each build hears ---------------------------------------
# The demo and made tunes (assembled here by pasmo), built into one file
# of eight songs, then measured, checked, drawn, filled and reported on by
# both builds.
songs_in() {
    fresh
    cp "$top/examples/demo.ini" "$top/examples/player.bin" "$top/examples/tunes.bin" "$work/in/"
    (cd "$work/in" && "$linux" demo >/dev/null)
    cp "$top"/tests/fixtures/emu/*.inc "$work/in/"
    : >"$work/in/made.ini"
    for tune in loop ending beeper vibrato pause picture sparse fill; do
        cp "$top/tests/fixtures/emu/$tune.asm" "$work/in/"
        (cd "$work/in" && pasmo --bin "$tune.asm" "$tune.bin") || {
            echo "compare.sh: pasmo could not assemble $tune.asm (scripts/deps test installs pasmo)" >&2
            exit 1
        }
        printf '%s\n' newsong=1 "songname=$tune" "codename1=$tune.bin" codestartaddr1=0x8000 stack=0xF000 \
            jpaddr=0x8000 intaddr=0x8003 >>"$work/in/made.ini"
    done
    rm -f "$work"/in/*.asm "$work"/in/*.inc
}
songs_in
run_case "made tunes built" written made.ay made
(cd "$work/in" && "$linux" made >/dev/null)
run_case "/measure /json" kept made.ay /measure /json demo.ay made.ay
run_case "/check /json" kept made.ay /check /json demo.ay made.ay
run_case "/measure with pictures" kept made.ay /measure /svg=pictures demo.ay made.ay
run_case "/fill /all" written made.ay /fill /all made.ay
run_case "/report" kept made.ay /report page.html demo.ay made.ay
{ echo allsonglen=auto; cat "$work/in/made.ini"; } >"$work/auto.ini"
mv "$work/auto.ini" "$work/in/made.ini"
run_case "a description with songlen=auto" written made.ay made /debug
say "compare: $((cases - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
