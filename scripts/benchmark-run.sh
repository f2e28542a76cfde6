#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times one real programming run: 128 records, one every 500 ms, into a pair
# of pseudo terminals made with socat. Prints where each record arrived
# against (p + 1) x 500 ms after the start (median and worst), the run's
# duration and the CPU time the program used. Takes about 65 seconds and
# never opens a real serial port.
#
#   bash scripts/benchmark-run.sh [build folder]    (default: build-bench)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$source_dir/build-bench}

bash "$source_dir/scripts/install-deps.sh" socat
cmake -S "$source_dir" -B "$build_dir" -DPROGRAMATOR_BUILD_BENCHMARK=ON >/dev/null
cmake --build "$build_dir" -j 2 --target programator_run_benchmark >/dev/null

line_dir=$(mktemp -d "${TMPDIR:-/tmp}/programator-benchmark-XXXXXX")
socat_pid=
cleanup() {
    if [ -n "$socat_pid" ]; then
        kill "$socat_pid" 2>/dev/null || true
        wait "$socat_pid" 2>/dev/null || true
    fi
    rm -rf "$line_dir"
}
trap cleanup EXIT

# COM1 is the program's end of the line, "line" the device's.
socat pty,raw,echo=0,link="$line_dir/COM1" pty,raw,echo=0,link="$line_dir/line" &
socat_pid=$!
for _ in $(seq 50); do
    [ -e "$line_dir/COM1" ] && [ -e "$line_dir/line" ] && break
    sleep 0.1
done

# The run keeps a copy of the table it sent in the user's data folder: the
# benchmark's copies go into its own folder, removed with it.
export XDG_DATA_HOME="$line_dir/data"
mkdir -p "$XDG_DATA_HOME"

echo "machine         $(nproc) cores, $(uname -sr)"
"$build_dir/bench/programator_run_benchmark" "$line_dir" "$line_dir/line"
