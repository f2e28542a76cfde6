#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# F1 in the program's window under a window manager (Xvfb and openbox), with
# a browser stand-in: an xdg-open of our own, first on PATH, that records what
# it is asked to open.
#
#   help_under_window_manager.sh WINDOW_PROGRAM MANUAL_FOLDER
#
# WINDOW_PROGRAM is tests/tools/screen_reader_window, copied with the HTML
# manual (MANUAL_FOLDER, the build's podrecznik/) into a folder of its own,
# where the program looks for it beside itself. F1 pressed by xdotool, with
# the focus in the grid and in the editor, must hand the manual's first page
# to the stand-in each time, show no box, and leave the data file as it was.
set -euo pipefail
[ $# -eq 2 ] || {
    echo "usage: help_under_window_manager.sh WINDOW_PROGRAM MANUAL_FOLDER" >&2
    exit 2
}
program=$(realpath "$1")
manual=$(realpath "$2")
say() { echo "help_under_window_manager: $*"; }
fail() {
    say "$*" >&2
    exit 1
}
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || {
        say "skipped: no $tool"
        exit 77
    }
done
[ -f "$manual/index.html" ] || fail "no $manual/index.html"

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/programator-help.XXXXXX")
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    end_background_processes
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/stand-in" "$work/ports" "$work/folder"
cp "$program" "$work/bin/programator"
cp -r "$manual" "$work/bin/podrecznik"
cat >"$work/stand-in/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
STANDIN
chmod +x "$work/stand-in/xdg-open"
export PATH="$work/stand-in:$PATH"
unset BROWSER DEFAULT_BROWSER

start_virtual_display help_under_window_manager "$work"
export QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP=''
unset WAYLAND_DISPLAY
relax_sanitizers_for_desktop_libraries "$work"
keep_program_files_in "$work"

# A data file of empty slots, so that no "File not found." box comes up.
for _ in $(seq 256); do printf '\r\n'; done >"$work/folder/dane.dat"
before=$(sha256sum <"$work/folder/dane.dat")
(cd "$work/folder" && exec "$work/bin/programator" "$work/ports") >"$work/window.log" 2>&1 &
window_pid=$!
background_pids+=("$window_pid")
wait_for_main_window "$window_pid"
[ -n "$window" ] || fail "the window did not come up"
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1

expected="file://$work/bin/podrecznik/index.html"
touch "$work/opened"
presses=0
# In the grid (the focus at the start), then three Tabs on, in the editor.
for keys in "" "Tab Tab Tab"; do
    # shellcheck disable=SC2086 # the keys are words
    [ -z "$keys" ] || xdotool key --delay 100 $keys
    sleep 0.5
    xdotool key F1
    presses=$((presses + 1))
    for _ in $(seq 100); do
        [ "$(wc -l <"$work/opened")" -ge "$presses" ] && break
        sleep 0.1
    done
    [ "$(wc -l <"$work/opened")" -ge "$presses" ] ||
        fail "F1 (after \"$keys\") opened nothing; window log: $(cat "$work/window.log")"
done
sleep 1
while read -r url; do
    [ "$url" = "$expected" ] || fail "the browser was asked for $url, not $expected"
done <"$work/opened"
[ "$(wc -l <"$work/opened")" -eq "$presses" ] || fail "opened: $(cat "$work/opened")"
boxes=""
for title in Information Error; do
    boxes+=" $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true)"
done
for box in $boxes; do
    fail "a box came up: $(xprop -id "$box" WM_NAME) $(xdotool getwindowgeometry "$box" 2>&1 | tr "\n" " ")"
done
[ "$(sha256sum <"$work/folder/dane.dat")" = "$before" ] || fail "dane.dat changed"
kill -0 "$window_pid" || fail "the program ended"
say "F1 handed $expected to the browser $presses times"
