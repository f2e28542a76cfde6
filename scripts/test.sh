#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program with its tests and runs every test: once as built for
# use, and once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# then the core's tests cross-built for Windows, under wine, and the Windows
# package under wine; then the build, the native tests and the Debian package
# on the other Debian release, in a chroot. ctest --test-dir
# build-test-windows -V shows each check of the Windows package.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$source_dir/scripts/install-deps.sh" --test
jobs=$(nproc)

build_dir="$source_dir/build-test"
cmake -S "$source_dir" -B "$build_dir" -DPROGRAMATOR_BUILD_TESTS=ON
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

# The Debian package, built from debian/ and checked with lintian.
bash "$source_dir/scripts/package-deb.sh" "$build_dir/debian-package"

checked_dir="$source_dir/build-test-sanitized"
cmake -S "$source_dir" -B "$checked_dir" -DPROGRAMATOR_BUILD_TESTS=ON -DPROGRAMATOR_SANITIZE=ON
cmake --build "$checked_dir" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$checked_dir" --output-on-failure -j "$jobs"

# The core once more, cross-built for Windows, with the checks of the Windows
# package: ctest runs the test programs under wine, each in a sandbox of its
# own (scripts/wine-sandbox.sh), builds the package (scripts/build-windows.sh)
# and runs the checks of tests/windows/ on displays of their own. Where wine
# or a mount namespace of our own is missing they report as skipped.
windows_dir="$source_dir/build-test-windows"
cmake -S "$source_dir" -B "$windows_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
    -DPROGRAMATOR_BUILD_WINDOW=OFF -DPROGRAMATOR_BUILD_TESTS=ON \
    -DPROGRAMATOR_WINDOWS_PACKAGE_JOBS="$jobs"
cmake --build "$windows_dir" -j "$jobs"
ctest --test-dir "$windows_dir" --output-on-failure -j "$jobs"

# The other Debian release (13 on 12, 12 on 13) in a chroot of its own: the
# build, the native tests and the Debian package with lintian there
# (scripts/other-release-check.sh; one line says where it cannot run).
bash "$source_dir/scripts/other-release-check.sh"
