#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program with its tests and runs every test: once as built for
# use, and once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# then the core's tests cross-built for Windows, under wine, and the Windows
# package under wine.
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

# The core once more, cross-built for Windows and run under wine, where the
# cross tools are installed (install-deps.sh brings them).
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -x /usr/lib/wine/wine64 ]; then
    bash "$source_dir/scripts/test-windows-core.sh"
fi

# The Windows package (programator.exe with Qt, the zip and the installer)
# under wine on a virtual display of its own: installer, window, save, run.
# They need root, for a private mount namespace of their own; as another user
# they are skipped with a message.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -x /usr/lib/wine/wine64 ] &&
    command -v makensis >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then
        bash "$source_dir/scripts/test-windows-gui.sh"
    else
        echo "test: the Windows package's checks under wine are skipped: they need root (sudo bash scripts/test.sh)"
    fi
fi
