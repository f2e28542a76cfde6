#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs them side by side, each for a
# set time.
#   scripts/fuzz.sh [seconds per target] [target ...]
# The starting corpora in fuzz/corpus/ are copied to build-fuzz/corpus/, where the
# runs keep what they find; crashes land in build-fuzz/findings/.
#
# The readers of contacts files and the grid's paste also start from seeds of
# a large structure (fuzz/large_seeds.py: a card of a thousand numbers under a
# name of 900 kB, a line of 700,000 separators...), with inputs of up to a
# megabyte. A reader whose memory follows the input's size keeps well within
# 1 GB and makes no single block of 16 MB (the largest, the 50,000 rows of a
# preview, take 10 MB); one that keeps a string for each of the 600,000 lines,
# cells or parameters of such an input (a block of 32 MB), or the name for
# each of the contact's numbers, goes over and is reported as a finding, and
# so is one that takes more than 10 s over an input. The sanitizer keeps only
# 64 MB of freed memory aside, so that the process's size is mostly what the
# target holds and its corpus.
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
python3 "$source_dir/fuzz/large_seeds.py" "$build_dir/corpus"
pids=()
for target in "${targets[@]}"; do
    name=${target%_fuzzer}
    corpus="$build_dir/corpus/$name"
    mkdir -p "$corpus"
    if [ -d "$source_dir/fuzz/corpus/$name" ]; then
        cp -n "$source_dir/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    fi
    limits=(-max_len=4096)
    case $name in
        csv_reader | vcard_reader | pasted_rows)
            limits=(-max_len=1048576 -rss_limit_mb=1024 -malloc_limit_mb=16) ;;
    esac
    echo "== $target: $seconds s (${limits[*]})"
    ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64} \
        "$build_dir/fuzz/$target" -max_total_time="$seconds" "${limits[@]}" -timeout=10 \
        -artifact_prefix="$build_dir/findings/$name-" "$corpus" \
        >"$build_dir/findings/$name.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    name=${targets[$i]%_fuzzer}
    log="$build_dir/findings/$name.log"
    if wait "${pids[$i]}"; then
        echo "${targets[$i]}: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1); corpus: $(ls "$build_dir/corpus/$name" | wc -l) inputs"
    else
        status=1
        echo "${targets[$i]}: FAILED, see $log:"
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 | sed 's/^/   /'
    fi
done
exit $status
