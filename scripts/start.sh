#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts it in the current directory, where it keeps
# its "dane.dat".
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$source_dir/scripts/install-deps.sh"
cmake -S "$source_dir" -B "$source_dir/build" -DPROGRAMATOR_BUILD_TESTS=OFF
cmake --build "$source_dir/build" -j "$(nproc)" --target programator
exec "$source_dir/build/programator"
