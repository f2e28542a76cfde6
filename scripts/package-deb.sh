#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as it is shipped and checks it with lintian: the
# program with Debian's hardening flags (PROGRAMATOR_HARDENING) and without
# the tests, in its own build folder, then cpack -G DEB there. Prints
# everything lintian says and fails on any error, warning, information or
# pedantic remark (the shipped package has none); the last line is the
# package's path.
#
#   bash scripts/package-deb.sh [build folder]    (default: build-deb)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$source_dir/build-deb}

bash "$source_dir/scripts/install-deps.sh" dpkg-dev file desktop-file-utils lintian appstream
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPROGRAMATOR_BUILD_TESTS=OFF -DPROGRAMATOR_HARDENING=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

rm -f "$build_dir"/programator_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
packages=("$build_dir"/programator_*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "package-deb: cpack made no single package: ${packages[*]}" >&2
    exit 1
fi
deb=${packages[0]}

echo "lintian -EvIL +pedantic $deb"
lintian -EvIL +pedantic --fail-on error,warning,info,pedantic "$deb"
echo "$deb"
