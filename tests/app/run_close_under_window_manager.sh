#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A programming run under a window manager (Xvfb and openbox), with a session
# bus of its own (dbus-run-session):
#
#   run_close_under_window_manager.sh WINDOW_PROGRAM RESULTS
#
# WINDOW_PROGRAM is tests/tools/screen_reader_window: the program's window
# whose COM1 is a pseudo terminal made by socat. While the run lasts, the
# window is closed in each of the window manager's ways: Alt+F4, a click on
# the close box of its title bar, and "Close" of its window menu (Alt+Space).
# None of them may change anything: the window stays, and all 4224 bytes of
# the run arrive. A click on the close box after the run ends the program,
# which shows that the clicks hit the close box. The launcher entry's Update
# signals on the session bus are the task bar's progress: the start, one per
# record and the end. RESULTS gets the screenshots, the signals as
# dbus-monitor printed them, and the bytes received.
set -euo pipefail
[ $# -eq 2 ] || {
    echo "usage: run_close_under_window_manager.sh WINDOW_PROGRAM RESULTS" >&2
    exit 2
}
program=$(realpath "$1")
results=$(realpath -m "$2")
say() { echo "run_close_under_window_manager: $*"; }
# PROGRAMATOR_CHECK_TRACE=1 prints each step with its time.
stamp() { [ -z "${PROGRAMATOR_CHECK_TRACE:-}" ] || echo "$(date +%T.%N) $*" >&2; }
fail() {
    say "$*" >&2
    exit 1
}
for tool in Xvfb openbox xdotool xprop xwininfo socat dbus-run-session dbus-monitor import python3; do
    command -v "$tool" >/dev/null || {
        say "skipped: no $tool"
        exit 77
    }
done
# A session bus of our own, which goes when the check ends.
if [ -z "${PROGRAMATOR_OWN_SESSION_BUS:-}" ]; then
    PROGRAMATOR_OWN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/programator-run-close.XXXXXX")
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    end_background_processes
    rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$results"
mkdir -p "$results" "$work/ports"

start_virtual_display run_close_under_window_manager "$work"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
relax_sanitizers_for_desktop_libraries "$work"
keep_program_files_in "$work"

dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" \
    >"$results/launcher-entry.txt" 2>&1 &
background_pids+=($!)
socat pty,raw,echo=0,link="$work/ports/COM1" pty,raw,echo=0,link="$work/ports/line" &
background_pids+=($!)
for _ in $(seq 100); do
    [ -e "$work/ports/COM1" ] && [ -e "$work/ports/line" ] && break
    sleep 0.05
done
[ -e "$work/ports/COM1" ] || fail "socat made no pseudo terminals"
cat "$work/ports/line" >"$results/received.bin" &
background_pids+=($!)

# A table of the data file's lines, in Windows-1250; every slot filled.
mkdir "$work/folder"
for position in $(seq 0 127); do
    printf 'Pozycja %d\r\n%d\r\n' "$position" $((100000 + position * 7919))
done >"$work/folder/dane.dat"

# 150 ms a record: about 19 s for the run, time enough for the closes.
(cd "$work/folder" && exec "$program" "$work/ports" 150) >"$results/window.log" 2>&1 &
window_pid=$!
background_pids+=("$window_pid")
wait_for_main_window "$window_pid"
[ -n "$window" ] || fail "the window did not come up"
sleep 1

alive() { kill -0 "$window_pid" 2>/dev/null && xprop -id "$window" WM_NAME >/dev/null 2>&1; }
received() { stat -c %s "$results/received.bin"; }
# The middle of the close box: the last button at the right of the title bar.
click_close_box() {
    local x y width right top
    # xwininfo, as xdotool's geometry counts the frame's offset twice.
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')
    width=$(xwininfo -id "$window" | awk '/Width:/ {print $NF}')
    read -r _ right top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    stamp "close box of the window at $x,$y, $width wide, frame right $right, top $top"
    xdotool mousemove $((x + width + right - top / 2 - 3)) $((y - top / 2)) click 1
}

# P on the grid starts the run; the save's box comes up over the window.
stamp "P on the grid"
xdotool windowactivate --sync "$window" key p
for _ in $(seq 50); do
    xdotool search --pid "$window_pid" --name '^Information$' >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --pid "$window_pid" --name '^Information$' >/dev/null 2>&1 ||
    fail "no box after the start of the run"
stamp "Enter in the save's box"
xdotool key Return
sleep 0.5
[ "$(received)" -gt 0 ] || fail "the run sends nothing"

xdotool windowactivate --sync "$window"
stamp "Alt+F4"
xdotool key alt+F4
sleep 0.7
alive || fail "Alt+F4 during the run ended the program after $(received) bytes"
import -window root "$results/after-alt-f4.png"
stamp "the close box"
click_close_box
sleep 0.7
alive || fail "a click on the close box during the run ended the program after $(received) bytes"
import -window root "$results/after-close-box.png"
stamp "Alt+Space, the window menu"
xdotool windowactivate --sync "$window" key alt+space
sleep 0.5
import -window root "$results/window-menu.png"
stamp "C, its Close"
xdotool key c
sleep 0.7
alive || fail "Close of the window menu during the run ended the program after $(received) bytes"
during=$(received)
import -window root "$results/during-the-run.png"
say "after the closes the window is there, the run goes on: $during of 4224 bytes"
[ "$during" -lt 4224 ] || fail "the run ended before the closes were over"

for _ in $(seq 400); do
    [ "$(received)" -ge 4224 ] && break
    sleep 0.1
done
sleep 1
import -window root "$results/after-the-run.png"
python3 - "$work/folder/dane.dat" "$results/received.bin" <<'EOF' || fail "the record stream is wrong"
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
expected = b""
for position in range(128):
    description, number = lines[2 * position], lines[2 * position + 1]
    expected += description.ljust(16, b" ")
    expected += bytes(c - 0x30 for c in number).ljust(16, b"\xff")
    expected += bytes([position])
received = open(sys.argv[2], "rb").read()
if received != expected:
    sys.exit("received %d bytes, %s" % (len(received), "unlike the table's" if len(received) == len(expected) else "not 4224"))
EOF
say "the run sent all 4224 bytes, the records of the table"

# The launcher entry: the start at 0, one update per record up to 1, the end.
updates=$(grep -c 'member=Update' "$results/launcher-entry.txt" || true)
progress=$(grep -A1 '"progress"$' "$results/launcher-entry.txt" | grep -o 'double [0-9.e-]*' |
    awk '{print $2}' | tr '\n' ' ')
say "launcher entry: $updates Update signals"
[ "$updates" -eq 130 ] || fail "$updates Update signals instead of 130 (the start, 128, the end)"
python3 - "$progress" <<'EOF' || fail "the progress values are wrong: $progress"
import sys
values = [float(v) for v in sys.argv[1].split()]
expected = [p / 128 for p in range(129)]
if len(values) != len(expected) or any(abs(a - b) > 1e-5 for a, b in zip(values, expected)):
    sys.exit(1)
EOF
tail -12 "$results/launcher-entry.txt" | grep -q 'boolean false' || fail "the last update does not hide the progress"

# After the run the close box closes the window, and the program ends.
click_close_box
for _ in $(seq 50); do
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$window_pid" 2>/dev/null; then
    fail "a click on the close box after the run did not end the program"
fi
status=0
wait "$window_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
say "after the run a click on the close box ends the program (status 0)"
