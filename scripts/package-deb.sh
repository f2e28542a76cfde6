#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the source package in debian/ and checks it
# with lintian: dpkg-buildpackage -us -uc -b in a copy of the source (the
# files git tracks or would track, as they are), so that the clone gets no
# build folder and its parent folder no packages, then lintian on the result.
# Prints everything lintian says and fails on any error, warning,
# information or pedantic remark (the package has none); the last line is
# the package's path.
#
#   bash scripts/package-deb.sh [output folder]    (default: build-deb)
#
# The output folder gets programator_<version>_amd64.deb with its .changes,
# .buildinfo and debug symbols package, and the build's log.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$source_dir/build-deb}")

bash "$source_dir/scripts/install-deps.sh" build-essential dpkg-dev debhelper file desktop-file-utils \
    lintian appstream
work=$(mktemp -d "${TMPDIR:-/tmp}/programator-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/programator"
# Outside a git checkout (a copy of the source without .git) all of it but
# the build folders.
source_files() {
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
            (cd "$source_dir" && xargs -0 -I{} sh -c '[ ! -e "$1" ] || printf "%s\0" "$1"' _ {})
    else
        (cd "$source_dir" && find . -mindepth 1 -path './build*' -prune -o ! -type d -print0)
    fi
}
source_files | (cd "$source_dir" && tar -c --null -T - -f -) | tar -x -C "$work/programator"

mkdir -p "$out"
rm -f "$out"/programator*.deb "$out"/programator_*.changes "$out"/programator_*.buildinfo
if ! (cd "$work/programator" && dpkg-buildpackage -us -uc -b -j"$(nproc)") >"$out/dpkg-buildpackage.log" 2>&1; then
    tail -30 "$out/dpkg-buildpackage.log" >&2
    echo "package-deb: dpkg-buildpackage failed (log: $out/dpkg-buildpackage.log)" >&2
    exit 1
fi
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out/"
packages=("$out"/programator_*_amd64.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "package-deb: dpkg-buildpackage made no single package: ${packages[*]}" >&2
    exit 1
fi
changes=("$out"/programator_*.changes)

echo "lintian -EvIL +pedantic ${changes[0]}"
lintian -EvIL +pedantic --fail-on error,warning,info,pedantic "${changes[0]}"
echo "${packages[0]}"
