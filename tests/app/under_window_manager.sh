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

work=$(mktemp -d "${TMPDIR:-/tmp}/programator-wm.XXXXXX")
pids=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
number=$(head -1 "$work/display")
[ -n "$number" ] || {
    cat "$work/xvfb.log" >&2
    echo "under_window_manager: Xvfb did not start" >&2
    exit 1
}
export DISPLAY=":$number"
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

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || {
    cat "$work/openbox.log" >&2
    echo "under_window_manager: openbox did not start on $DISPLAY" >&2
    exit 1
}

status=0
"$@" || status=$?
exit "$status"
