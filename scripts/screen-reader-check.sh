#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Listens to the program with the screen reader Orca and prints what Orca
# says, from Orca's debug log ("SPEECH OUTPUT"), for a stored slot, the
# counters, a programming run's positions and its end:
#
#   bash scripts/screen-reader-check.sh [--display :N] [build folder]
#
# The build folder (default build-screen-reader) gets the program's window
# with a COM1 of its own (tests/tools/screen_reader_window.cpp): a pseudo
# terminal made by socat, so no serial device of the machine is opened. The
# script starts a virtual display (Xvfb with openbox; --display picks its
# number, otherwise Xvfb picks a free one), a D-Bus session with the
# accessibility bus, and Orca with --debug-file. Then, with xdotool, it types
# position 5, "Jan" and "123" into the editor, pauses, presses Enter, and
# starts a run with Alt+P (about 64 s). It fails unless Orca said:
#
#   "Ilość znakow opisu numeru: 3"   the counter, after the typing paused
#   "Zapisano pozycję 5"             the stored slot
#   "Programowanie"                  the run's start
#   "Pozycja: 0" ... "Pozycja: 112"  the run's position every 16 slots
#   "Koniec zapisywania pamięci"     the run's end
#
# Orca's whole debug log, the words it spoke and the bytes received on the
# line stay in the build folder's screen-reader/. Takes about 90 s.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
display=
build_dir=
while [ $# -gt 0 ]; do
    case "$1" in
    --display)
        display=${2:?--display needs a display such as :161}
        shift 2
        ;;
    *)
        build_dir=$1
        shift
        ;;
    esac
done
build_dir=$(realpath -m "${build_dir:-$source_dir/build-screen-reader}")

say() { echo "screen-reader-check: $*"; }
die() {
    say "$*" >&2
    exit 1
}

bash "$source_dir/scripts/install-deps.sh" libgtest-dev orca at-spi2-core dbus xvfb xauth openbox xdotool \
    x11-utils socat >/dev/null
cmake -S "$source_dir" -B "$build_dir" -DPROGRAMATOR_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target screen_reader_window >/dev/null

results="$build_dir/screen-reader"
rm -rf "$results"
mkdir -p "$results"
work=$(mktemp -d "${TMPDIR:-/tmp}/programator-screen-reader-XXXXXX")
# shellcheck source=scripts/virtual-display.sh
source "$source_dir/scripts/virtual-display.sh"
cleanup() {
    end_background_processes
    rm -rf "$work"
}
trap cleanup EXIT

# COM1 is the program's end of the line; "line" the device's, read into a
# file.
mkdir "$work/ports" "$work/data"
socat pty,raw,echo=0,link="$work/ports/COM1" pty,raw,echo=0,link="$work/ports/line" &
background_pids+=($!)
for _ in $(seq 50); do
    [ -e "$work/ports/COM1" ] && [ -e "$work/ports/line" ] && break
    sleep 0.1
done
[ -e "$work/ports/COM1" ] || die "socat made no pseudo terminals"
cat "$work/ports/line" >"$results/received.bin" &
background_pids+=($!)
# An empty table, so that the start shows no "File not found." box.
for _ in $(seq 256); do printf '\r\n'; done >"$work/data/dane.dat"

# --- The display -----------------------------------------------------------------

start_virtual_display screen-reader-check "$results" "$display"
sleep 1

# --- Orca and the program, in a D-Bus session of their own ---------------------------

export PROGRAMATOR_SCREEN_READER_WORK=$work PROGRAMATOR_SCREEN_READER_RESULTS=$results
export PROGRAMATOR_SCREEN_READER_WINDOW=$build_dir/tests/screen_reader_window
dbus-run-session -- bash -euo pipefail -c '
    work=$PROGRAMATOR_SCREEN_READER_WORK results=$PROGRAMATOR_SCREEN_READER_RESULTS
    log=$results/orca-debug.log
    inner=()
    trap "kill \${inner[*]} 2>/dev/null || true" EXIT
    export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
    # No speech server: Orca logs what it says all the same, and a speech
    # server that Orca starts on its own may keep it waiting at its start.
    export SPEECHD_CMD=/bin/false
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$results/at-spi.log" 2>&1 &
    inner+=($!)
    sleep 1
    orca --replace --debug-file="$log" >"$results/orca.log" 2>&1 &
    inner+=($!)
    # Orca says in its log when it is ready (the log comes in blocks, so it
    # may say so late); on a busy machine that takes a while.
    for _ in $(seq 300); do
        grep -q "Orca is ready" "$log" 2>/dev/null && break
        sleep 0.2
    done
    grep -q "Orca is ready" "$log" 2>/dev/null ||
        echo "screen-reader-check: Orca has not said that it is ready; going on" >&2
    sleep 3

    # Qt talks to the accessibility bus whether or not a desktop asks it to.
    (cd "$work/data" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
        exec "$PROGRAMATOR_SCREEN_READER_WINDOW" "$work/ports") >"$results/window.log" 2>&1 &
    inner+=($!)
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "Programator elektronicznej" 2>/dev/null | head -1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || { echo "screen-reader-check: the window did not come up" >&2; exit 1; }
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    sleep 2
    # Tab from the grid to "Pozycja", then the description and the number.
    xdotool key --delay 150 Tab 5 Tab J a n
    sleep 2
    xdotool key --delay 150 Tab 1 2 3 Return
    sleep 2
    xdotool key alt+p
    # The run: 128 records, one every 500 ms; the save box of its start
    # stays up meanwhile, as it does for a user who leaves it.
    # Orca writes its log in blocks: the run is over when the line has had
    # all of its 4224 bytes; then Orca is asked to quit, which writes the rest.
    for _ in $(seq 90); do
        [ "$(stat -c %s "$results/received.bin")" -ge 4224 ] && break
        sleep 1
    done
    sleep 3
    # Orca writes its debug log in blocks, and a second signal during its
    # shutdown ends it without writing the last one: a few moves of the focus
    # make it log enough to write out what it said at the end, then it gets
    # one SIGTERM and the time to end while the bus still runs.
    xdotool key --delay 400 Tab Tab Tab Tab Tab Tab
    sleep 2
    kill -TERM "${inner[1]}" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "${inner[1]}" 2>/dev/null || break
        sleep 0.2
    done
'

# --- What Orca said ------------------------------------------------------------------

log=$results/orca-debug.log
[ -s "$log" ] || die "Orca wrote no debug log (see $results/orca.log)"
sed -n "s/^.*SPEECH OUTPUT: '\([^']*\)'.*$/\1/p" "$log" | grep -v '^$' >"$results/spoken.txt" || true
say "Orca said ($(wc -l <"$results/spoken.txt") utterances, $(stat -c %s "$results/received.bin") bytes on the line):"
sed 's/^/    /' "$results/spoken.txt"

expected=("Ilość znakow opisu numeru: 3" "Zapisano pozycję 5" "Programowanie")
for position in 0 16 32 48 64 80 96 112; do
    expected+=("Pozycja: $position")
done
expected+=("Koniec zapisywania pamięci")
missing=()
for words in "${expected[@]}"; do
    grep -qF -- "$words" "$results/spoken.txt" || missing+=("$words")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "FAIL: Orca did not say: $(printf '"%s" ' "${missing[@]}")"
    exit 1
fi
say "PASS: Orca said the counter, the stored slot, the run's start, its position every 16 slots and its end"
