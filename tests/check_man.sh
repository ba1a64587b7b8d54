#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page renders, and without a single warning.
set -eu
page="$1"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    printf 'manual page warnings:\n%s\n' "$warnings"
    exit 1
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$text" | grep -q "^$section\$" || { echo "missing section $section"; exit 1; }
done
