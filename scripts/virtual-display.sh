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

start_virtual_display() {
    local name=$1 logs=$2 display=${3:-}
    if [ -n "$display" ]; then
        Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
        background_pids+=($!)
    else
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$logs/display" >"$logs/xvfb.log" 2>&1 &
        background_pids+=($!)
        for _ in $(seq 100); do
            [ -s "$logs/display" ] && break
            sleep 0.05
        done
        local number
        number=$(head -1 "$logs/display")
        [ -n "$number" ] || {
            cat "$logs/xvfb.log" >&2
            echo "$name: Xvfb did not start" >&2
            exit 1
        }
        display=":$number"
    fi
    export DISPLAY=$display
    for _ in $(seq 100); do
        xprop -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    xprop -root >/dev/null 2>&1 || {
        cat "$logs/xvfb.log" >&2
        echo "$name: display $DISPLAY does not answer" >&2
        exit 1
    }

    openbox >"$logs/openbox.log" 2>&1 &
    background_pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || {
        cat "$logs/openbox.log" >&2
        echo "$name: openbox did not start on $DISPLAY" >&2
        exit 1
    }
}
