#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# No cycle between the files of src/: a file's header and its source count
# as one unit (x.h and x.cpp), and a unit that includes another's header
# depends on it. Prints every cycle found and fails; silent when none.
set -eu
src="${1:?usage: check_cycles.sh SRC_DIR}"
find "$src" -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
    unit=$(basename "$file"); unit=${unit%.*}
    sed -n 's/^#include "\([^"]*\)\.h".*/\1/p' "$file" | while read -r used; do
        [ "$used" = "$unit" ] || echo "$unit $used"
    done
done | sort -u | awk '
    { edges[$1] = edges[$1] " " $2; units[$1] = 1; units[$2] = 1 }
    function visit(u,    n, list, i, v) {
        state[u] = 1; path[++depth] = u
        n = split(edges[u], list, " ")
        for (i = 1; i <= n; ++i) {
            v = list[i]
            if (state[v] == 1) { report(v) }
            else if (state[v] == 0) visit(v)
        }
        state[u] = 2; --depth
    }
    function report(v,    i, s, started) {
        s = ""; started = 0
        for (i = 1; i <= depth; ++i) {
            if (path[i] == v) started = 1
            if (started) s = s path[i] " -> "
        }
        print "include cycle: " s v; found = 1
    }
    END {
        for (u in units) state[u] = 0
        for (u in units) if (state[u] == 0) { depth = 0; visit(u) }
        exit found
    }'
