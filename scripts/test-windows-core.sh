#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the core of the program (phone book, data file, device; no Qt)
# and its tests for 64-bit Windows with mingw-w64, and runs every test under
# wine, in one wine prefix whose COM1 to COM3 are pseudo terminals, in a
# mount namespace where the machine's serial devices are /dev/null (see
# scripts/wine-sandbox.sh).
#
#   bash scripts/test-windows-core.sh
#
# It installs what is missing, builds GoogleTest for Windows once from
# Debian's source (/usr/src/googletest) into a cache folder outside the clone,
# ${XDG_CACHE_HOME:-$HOME/.cache}/programator/gtest-mingw-<version>-<key>,
# builds in build-windows-core/, and fails when any test fails.
#
# The serial layer's tests find their lines in the environment:
# PROGRAMATOR_TEST_COM1_RECEIVED names (as a Windows path) the file that
# receives every byte written to COM1 (PROGRAMATOR_TEST_COM10_RECEIVED the
# same for COM10), PROGRAMATOR_TEST_COM2_STALLED says that
# nobody reads COM2's far end. Without them those tests are skipped.
#
# COM1's line settings are checked on the Linux side as well: the port is
# first given a line the device must not have, the run's set-up test sets it
# up through wine, and the pseudo terminal must then read 4800 baud, 8 data
# bits, 2 stop bits, no parity, no flow control.
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain="$source_dir/cmake/mingw-w64-x86_64.cmake"
build_dir="$source_dir/build-windows-core"
jobs=$(nproc)

say() { echo "test-windows-core: $*"; }
die() {
    say "$*" >&2
    exit 1
}

# --- Inside the wine sandbox: run the built tests ---------------------------

if [ "${1:-}" = "--run-tests" ]; then
    tests_dir=$2
    if [ -z "${WINEPREFIX:-}" ] || [ -z "${PROGRAMATOR_WINE_PORTS_OK:-}" ]; then
        die "--run-tests runs inside scripts/wine-sandbox.sh only"
    fi
    if [ -e /dev/ttyS0 ] && [ "$(stat -L -c '%t:%T' /dev/ttyS0)" != "$(stat -L -c '%t:%T' /dev/null)" ]; then
        die "/dev/ttyS0 is a real device here; refusing to run the tests"
    fi
    windows_path() { printf 'Z:%s' "${1//\//\\}"; }
    export PROGRAMATOR_TEST_COM1_RECEIVED
    PROGRAMATOR_TEST_COM1_RECEIVED=$(windows_path "$PROGRAMATOR_WINE_COM1_RECEIVED")
    export PROGRAMATOR_TEST_COM10_RECEIVED
    PROGRAMATOR_TEST_COM10_RECEIVED=$(windows_path "$PROGRAMATOR_WINE_COM10_RECEIVED")
    export PROGRAMATOR_TEST_COM2_STALLED=1

    run_test() {
        local program=$1
        shift
        "$PROGRAMATOR_WINE_PORTS_OK" || die "COM1 to COM3 are no longer the pseudo terminals"
        timeout 120 "$WINE" "$program" "$@" 2>&1 | tr -d '\r'
        return "${PIPESTATUS[0]}"
    }

    failed=()
    passed=0
    shopt -s nullglob
    programs=("$tests_dir"/*_test.exe)
    shopt -u nullglob
    [ ${#programs[@]} -gt 0 ] || die "no test programs in $tests_dir"
    for program in "${programs[@]}"; do
        name=$(basename "$program" .exe)
        say "--- $name"
        if run_test "$program"; then
            passed=$((passed + 1))
        else
            failed+=("$name")
        fi
    done

    # The line as the Linux side reads it after the run has set it up.
    serial_test="$tests_dir/serial_layer_win32_test.exe"
    if [ -f "$serial_test" ]; then
        say "--- COM1's line settings, read on the Linux side"
        com1=$PROGRAMATOR_WINE_COM1
        stty -F "$com1" 9600 -cstopb crtscts ixon ixoff 2>/dev/null || true
        # The speed and the flags that matter, as stty names them.
        line_summary() {
            local all
            all=$(stty -F "$com1" -a)
            grep -o 'speed [0-9]* baud' <<<"$all" | tr '\n' ' '
            tr -s ' ;' '\n' <<<"$all" |
                grep -Ex -- '-?(cs[5-8]|cstopb|parenb|parodd|crtscts|ixon|ixoff)' | tr '\n' ' '
        }
        echo "before the run's set-up: $(line_summary)"
        line_ok=1
        if ! run_test "$serial_test" --gtest_filter='*TheRunSetsTheLineUp*' >/dev/null; then
            echo "  the set-up test failed"
            line_ok=0
        fi
        echo "after the run's set-up:  $(line_summary)"
        after=$(stty -F "$com1" -a)
        for want in 'speed 4800 baud' '\bcs8\b' '(^| )cstopb\b' '(^| )-parenb\b' \
            '(^| )-crtscts\b' '(^| )-ixon\b' '(^| )-ixoff\b'; do
            if echo "$after" | grep -Eq -- "$want"; then
                echo "  ok       $want"
            else
                echo "  MISSING  $want"
                line_ok=0
            fi
        done
        if [ $line_ok -eq 1 ]; then
            passed=$((passed + 1))
        else
            failed+=("COM1 line settings")
        fi
    fi

    say "${passed} passed, ${#failed[@]} failed${failed:+: ${failed[*]}} (the test programs and the line check)"
    [ ${#failed[@]} -eq 0 ]
    exit
fi

# --- Tools ----------------------------------------------------------------

bash "$source_dir/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix wine64 socat googletest \
    cmake ninja-build
[ -f "$toolchain" ] || die "toolchain file $toolchain is missing"
if command -v ninja >/dev/null; then
    generator=(-G Ninja)
else
    generator=()
fi

# Every program links its runtime in, so that wine runs it without DLLs
# copied beside it.
static_link=-static

# --- GoogleTest for Windows, built once -------------------------------------

gtest_source=/usr/src/googletest
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
gtest_key=$({
    echo "googletest $gtest_version $static_link"
    cat "$toolchain"
    x86_64-w64-mingw32-g++-posix --version | head -1
} | sha256sum | cut -c1-12)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/programator
gtest_cache="$cache_root/gtest-mingw-${gtest_version}-$gtest_key"
gtest_prefix="$gtest_cache/prefix"
gtest_stamp="$gtest_cache/complete.stamp"
gtest_dir=$(dirname "$(find "$gtest_prefix" -name GTestConfig.cmake 2>/dev/null | head -1)" \
    2>/dev/null || true)
if [ ! -f "$gtest_stamp" ] || [ ! -f "$gtest_dir/GTestConfig.cmake" ]; then
    say "building GoogleTest $gtest_version for Windows in $gtest_cache"
    rm -rf "$gtest_cache/build" "$gtest_prefix" "$gtest_stamp"
    mkdir -p "$gtest_cache"
    cmake -S "$gtest_source" -B "$gtest_cache/build" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF \
        -DCMAKE_EXE_LINKER_FLAGS="$static_link" >"$gtest_cache/configure.log" 2>&1 ||
        die "GoogleTest configure failed, see $gtest_cache/configure.log"
    cmake --build "$gtest_cache/build" -j "$jobs" >"$gtest_cache/build.log" 2>&1 ||
        die "GoogleTest build failed, see $gtest_cache/build.log"
    cmake --install "$gtest_cache/build" >"$gtest_cache/install.log" 2>&1 ||
        die "GoogleTest install failed, see $gtest_cache/install.log"
    touch "$gtest_stamp"
    gtest_dir=$(dirname "$(find "$gtest_prefix" -name GTestConfig.cmake | head -1)")
fi

# --- The core and its tests -------------------------------------------------

say "building the core for Windows in $build_dir"
cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DPROGRAMATOR_BUILD_WINDOW=OFF -DPROGRAMATOR_BUILD_TESTS=ON \
    -DGTest_DIR="$gtest_dir" \
    -DCMAKE_EXE_LINKER_FLAGS="$static_link" >/dev/null
cmake --build "$build_dir" -j "$jobs"

# --- Run them under wine ------------------------------------------------------

bash "$source_dir/scripts/wine-sandbox.sh" \
    bash "$source_dir/scripts/test-windows-core.sh" --run-tests "$build_dir/tests"
