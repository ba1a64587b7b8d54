#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARG...]: runs a Windows program under Wine in
# the private Wine prefix PREFIX (made on first use), quietly and without a
# display. The exit status is the program's.
set -eu
prefix=$1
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
if [ ! -f "$prefix/.booted" ]; then
    mkdir -p "$prefix"
    # Tests start in parallel: one of them makes the prefix, the others wait.
    flock "$prefix/.boot.lock" sh -c \
        'cd "$WINEPREFIX" && { [ -f .booted ] || { wineboot --init >/dev/null 2>&1 && touch .booted; }; }'
fi
exec wine "$@"
