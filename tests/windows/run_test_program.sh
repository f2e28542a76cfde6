#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one cross-built test program under wine, inside scripts/wine-sandbox.sh
# with COM1 and COM10 captured and COM2 a line nobody reads (the cross
# build's CMAKE_CROSSCOMPILING_EMULATOR is the sandbox with this after it).
# The serial layer's tests find their lines in PROGRAMATOR_TEST_COM1_RECEIVED
# and PROGRAMATOR_TEST_COM10_RECEIVED (as Windows paths) and
# PROGRAMATOR_TEST_COM2_STALLED.
set -euo pipefail
[ -n "${PROGRAMATOR_WINE_PORTS_OK:-}" ] || {
    echo "run_test_program: runs inside scripts/wine-sandbox.sh only" >&2
    exit 1
}
received=${PROGRAMATOR_WINE_COM1_RECEIVED:?COM1 is not captured}
export PROGRAMATOR_TEST_COM1_RECEIVED="Z:${received//\//\\}"
received=${PROGRAMATOR_WINE_COM10_RECEIVED:?COM10 is not captured}
export PROGRAMATOR_TEST_COM10_RECEIVED="Z:${received//\//\\}"
export PROGRAMATOR_TEST_COM2_STALLED=1
"$PROGRAMATOR_WINE_PORTS_OK" || {
    echo "run_test_program: the COM names are not as planned; not starting $1" >&2
    exit 1
}
status=0
"$WINE" "$@" 2>&1 | tr -d '\r' || status=${PIPESTATUS[0]}
exit "$status"
