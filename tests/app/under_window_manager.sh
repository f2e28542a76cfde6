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
relax_sanitizers_for_desktop_libraries "$work"
keep_program_files_in "$work"

status=0
"$@" || status=$?
exit "$status"
