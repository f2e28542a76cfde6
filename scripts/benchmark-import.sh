#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the import and the paste of contacts files and takes their peak
# memory: realistic files of 10,000 contacts (a phone's vCard file, a Google
# CSV, a spreadsheet's CSV) and files of about 10 MB in the worst shapes (a
# name of a megabyte, a million numbers in one card, a line of nothing but
# separators, ...). Each file is read in a process of its own, under a 4 GB
# ceiling and a 60 s limit; prints per file the best time of three rounds and
# the peak memory above the process's size before the reading began. An
# optimised build of its own, without the window. Linux only.
#
#   bash scripts/benchmark-import.sh [build folder]    (default: build-bench-import)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$source_dir/build-bench-import}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPROGRAMATOR_BUILD_BENCHMARK=ON \
    -DPROGRAMATOR_BUILD_WINDOW=OFF -DPROGRAMATOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j 8 --target programator_import_benchmark >/dev/null
"$build_dir/bench/programator_import_benchmark"
