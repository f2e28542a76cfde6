#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the import of 10,000 contacts, as the preview needs them: a phone's
# vCard file, a Google CSV and a spreadsheet's CSV, each read from the disk,
# recognised, cleaned and placed. Prints the best and the median of several
# rounds. An optimised build of its own, without the window.
#
#   bash scripts/benchmark-import.sh [build folder]    (default: build-bench-import)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$source_dir/build-bench-import}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPROGRAMATOR_BUILD_BENCHMARK=ON \
    -DPROGRAMATOR_BUILD_WINDOW=OFF -DPROGRAMATOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j 4 --target programator_import_benchmark >/dev/null
"$build_dir/bench/programator_import_benchmark"
