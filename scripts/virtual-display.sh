# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts that need an X display of their own (Xvfb with the
# window manager openbox), and that end the processes they started in the
# background when they exit:
#
#   source scripts/virtual-display.sh
#   some-program & background_pids+=($!)
#   cleanup() { end_background_processes; rm -rf "$work"; }
#   trap cleanup EXIT
#   start_virtual_display NAME LOGS [DISPLAY]
#
# start_virtual_display starts Xvfb on DISPLAY, or on a free display that
# Xvfb picks (-displayfd), waits until it answers and exports DISPLAY; then
# starts openbox and waits until it manages the screen. Both go into
# background_pids; their logs are LOGS/xvfb.log and LOGS/openbox.log. Where
# one of them does not come up, it prints that log and "NAME: ..." and exits.

background_pids=()

# shellcheck disable=SC2317 # run by the callers' traps
end_background_processes() {
    local pid
    for pid in "${background_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${background_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}

# One try: 0 once Xvfb answers and openbox manages the screen; otherwise 1,
# with what went wrong in `failure` and the try's processes ended.
try_virtual_display() {
    local logs=$1 display=$2 first=${#background_pids[@]}
    failure=""
    if [ -n "$display" ]; then
        Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
        background_pids+=($!)
    else
        rm -f "$logs/display"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$logs/display" >"$logs/xvfb.log" 2>&1 &
        background_pids+=($!)
        for _ in $(seq 100); do
            [ -s "$logs/display" ] && break
            sleep 0.05
        done
        local number
        number=$(head -1 "$logs/display")
        if [ -z "$number" ]; then
            failure="Xvfb did not start"
        fi
        display=":$number"
    fi
    if [ -z "$failure" ]; then
        export DISPLAY=$display
        for _ in $(seq 100); do
            xprop -root >/dev/null 2>&1 && break
            sleep 0.1
        done
        xprop -root >/dev/null 2>&1 || failure="display $DISPLAY does not answer"
    fi
    if [ -z "$failure" ]; then
        openbox >"$logs/openbox.log" 2>&1 &
        background_pids+=($!)
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.05
        done
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
            failure="openbox did not start on $DISPLAY"
    fi
    [ -z "$failure" ] && return 0
    # This try's processes go; the caller's earlier ones stay.
    local pid
    for pid in "${background_pids[@]:$first}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    background_pids=("${background_pids[@]:0:$first}")
    return 1
}

start_virtual_display() {
    local name=$1 logs=$2 display=${3:-} attempt
    # Where many displays come and go at once (tests run side by side), a
    # display number freed a moment before may still be taken down by the
    # server that had it, and the window manager then finds no display: the
    # display is begun anew, three times at most.
    for attempt in 1 2 3; do
        try_virtual_display "$logs" "$display" && return 0
        echo "$name: $failure (try $attempt of 3)" >&2
    done
    cat "$logs/xvfb.log" "$logs/openbox.log" >&2 2>/dev/null || true
    echo "$name: $failure" >&2
    exit 1
}

# The program started in a check keeps its settings and its copies of the
# table in the folder WORK, never in the user's own.
#   keep_program_files_in WORK
keep_program_files_in() {
    mkdir -p "$1/config" "$1/data"
    export XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data"
}

# Under AddressSanitizer, what the system's libraries of a desktop session do
# is not held against the program: the X keyboard library copies the
# keyboard's names with strndup from buffers that the strict string checks
# take for too short (xkb_x11_keymap_new_from_device), so those checks stay
# off; the D-Bus library keeps a buffer to the end, which is no leak of the
# program's; and Qt 6.8 never frees its desktop services on X11
# (QGenericUnixServices), whose parts Qt Core allocates. The suppressions go
# into the folder WORK.
#   relax_sanitizers_for_desktop_libraries WORK
relax_sanitizers_for_desktop_libraries() {
    [ -n "${ASAN_OPTIONS:-}" ] || return 0
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
    printf '%s\n' "leak:libdbus-1.so" "leak:QGenericUnixServices" "leak:libQt6Core.so" >"$1/leaks.supp"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$1/leaks.supp"
}

# Waits up to 10 s for the program's main window, started as PID, to be up
# and framed by the window manager; its X id goes into `window`, empty
# where it did not come.
#   wait_for_main_window PID
wait_for_main_window() {
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --pid "$1" --name "Programator elektronicznej" 2>/dev/null |
            head -1) || true
        [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' &&
            return 0
        sleep 0.1
    done
    window=""
}
