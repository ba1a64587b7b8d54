#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_layers.sh BUILD_DIR TARGET:HEADER:pass|fail...: builds each probe
# target; a "fail" probe must fail because its header cannot be found, a
# "pass" probe must build.
set -u
build=$1
shift
bad=0
for probe in "$@"; do
    target=${probe%%:*}
    rest=${probe#*:}
    header=${rest%%:*}
    expect=${rest#*:}
    if out=$(cmake --build "$build" --target "$target" 2>&1); then
        got=pass
    else
        got=fail
    fi
    if [ "$got" != "$expect" ]; then
        echo "FAIL: $target including $header: expected $expect, got $got" >&2
        echo "$out" | tail -5 >&2
        bad=1
    elif [ "$got" = fail ] && ! echo "$out" | grep -q "$header: No such file"; then
        echo "FAIL: $target failed, but not for want of $header:" >&2
        echo "$out" | tail -5 >&2
        bad=1
    else
        echo "ok: $target ($header: $expect)"
    fi
done
exit $bad
