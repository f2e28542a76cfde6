#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for a set time.
#   scripts/fuzz.sh [seconds per target] [target ...]
# The starting corpora in fuzz/corpus/ are copied to build-fuzz/corpus/, where the
# runs keep what they find; crashes land in build-fuzz/findings/.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-600}
shift || true
bash "$source_dir/scripts/install-deps.sh" clang libclang-rt-14-dev
build_dir="$source_dir/build-fuzz"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ \
    -DPROGRAMATOR_BUILD_FUZZERS=ON -DPROGRAMATOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for binary in "$build_dir"/fuzz/*_fuzzer; do
        targets+=("$(basename "$binary")")
    done
fi

mkdir -p "$build_dir/findings"
status=0
for target in "${targets[@]}"; do
    name=${target%_fuzzer}
    corpus="$build_dir/corpus/$name"
    mkdir -p "$corpus"
    if [ -d "$source_dir/fuzz/corpus/$name" ]; then
        cp -n "$source_dir/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    fi
    log="$build_dir/findings/$name.log"
    echo "== $target: $seconds s"
    if "$build_dir/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -artifact_prefix="$build_dir/findings/$name-" "$corpus" >"$log" 2>&1; then
        echo "   $(grep -E '^Done [0-9]+ runs' "$log" | tail -1); corpus: $(ls "$corpus" | wc -l) inputs"
    else
        status=1
        echo "   FAILED, see $log:"
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 | sed 's/^/   /'
    fi
done
exit $status
