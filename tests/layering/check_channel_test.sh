#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_channel.sh finds a printf and a strerror outside platform, and lets
# pass the same in platform, in a comment and in a quoted text.
set -eu
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/listening" "$work/platform"
cat >"$work/listening/a.cpp" <<'CPP'
// std::printf("in a comment") is no call
const char* kText = "printf(\"in a text\")";
void f() { std::printf("%d", 1); }
const char* g(int e) { return std::strerror(e); }
CPP
cat >"$work/platform/b.cpp" <<'CPP'
void h() { std::fprintf(stderr, "y"); }
CPP
status=0
out=$(sh "$check" "$work") || status=$?
expected="$work/listening/a.cpp:3:void f() { std::printf(\"\", 1); }
$work/listening/a.cpp:4:const char* g(int e) { return std::strerror(e); }"
[ "$status" -eq 1 ] || { echo "status $status, not 1"; exit 1; }
[ "$out" = "$expected" ] || { printf 'got:\n%s\nexpected:\n%s\n' "$out" "$expected"; exit 1; }
rm "$work/listening/a.cpp"
sh "$check" "$work" >/dev/null || { echo "platform's own call refused"; exit 1; }
echo "a printf and a strerror outside platform found; platform's own passed"
