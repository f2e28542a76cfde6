#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a window test program on an X display of its own with a window manager
# (Xvfb and openbox), where the window manager frames the windows as it does
# on a desktop, instead of on the offscreen platform:
#
#   under_window_manager.sh TEST_PROGRAM [ARGUMENT...]
#
# Xvfb picks a display number that is free (-displayfd); the display and the
# window manager go when the program ends.
set -euo pipefail
[ $# -gt 0 ] || {
    echo "usage: under_window_manager.sh TEST_PROGRAM [ARGUMENT...]" >&2
    exit 2
}

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/programator-wm.XXXXXX")
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    end_background_processes
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display under_window_manager "$work"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Under AddressSanitizer, what the system's libraries of a desktop session do
# is not held against the program: the X keyboard library copies the
# keyboard's names with strndup from buffers that the strict string checks
# take for too short (xkb_x11_keymap_new_from_device), so those checks stay
# off; and the D-Bus library keeps a buffer to the end, which is no leak of
# the program's.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
    echo "leak:libdbus-1.so" >"$work/leaks.supp"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp"
fi

status=0
"$@" || status=$?
exit "$status"
