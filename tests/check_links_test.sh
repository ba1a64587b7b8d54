#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/check_links finds a link to a missing file and one to a missing
# heading, and passes links to files, folders and headings that exist.
set -eu
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/doc"
cat >"$work/doc/other.md" <<'MD'
# Other page
## Filling in missing lengths: /fill
MD
cat >"$work/a.md" <<'MD'
# Top
See [the other](doc/other.md), [its part](doc/other.md#filling-in-missing-lengths-fill),
[this one](#top), [a folder](doc) and [a site](https://example.org/x.md).
```
[not a link](nowhere.md)
```
A `[code](nowhere.md)` span. Then [gone](doc/gone.md) and
[no such part](doc/other.md#filling-in-lengths).
MD
status=0
out=$(sh "$check" "$work/a.md" "$work/doc/other.md") || status=$?
expected="$work/a.md:7: dead link doc/gone.md (no $work/doc/gone.md)
$work/a.md:8: dead link doc/other.md#filling-in-lengths (no heading with anchor #filling-in-lengths in $work/doc/other.md)"
[ "$status" -eq 1 ] || { echo "status $status, not 1"; exit 1; }
[ "$out" = "$expected" ] || { printf 'got:\n%s\nexpected:\n%s\n' "$out" "$expected"; exit 1; }
sh "$check" "$work/doc/other.md" || { echo "a file without links fails"; exit 1; }
echo "dead links found, live ones passed"
