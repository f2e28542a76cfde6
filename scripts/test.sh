#!/usr/bin/env bash
# Builds the program with its tests and runs every test.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$source_dir/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
build_dir="$source_dir/build-test"
cmake -S "$source_dir" -B "$build_dir" -DPROGRAMATOR_BUILD_TESTS=ON
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
