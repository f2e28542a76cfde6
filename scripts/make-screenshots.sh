#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the pictures of the users' manual (docs/pl/img/) from the program
# itself: builds the picture taker (tests/tools/manual_screenshots.cpp) in
# build-screenshots/ (or $SCREENSHOTS_BUILD_DIR), starts it on a virtual display of its own (Xvfb with
# openbox) in a folder of its own, whose serial ports lead nowhere, and
# turns the first page of the printed list's PDF into a picture. The PNG
# files are then made smaller with optipng.
#   bash scripts/make-screenshots.sh [picture folder]
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pictures=${1:-$source_dir/docs/pl/img}
build=${SCREENSHOTS_BUILD_DIR:-$source_dir/build-screenshots}
bash "$source_dir/scripts/install-deps.sh" libgtest-dev xvfb xauth openbox x11-utils \
    poppler-utils optipng
cmake -S "$source_dir" -B "$build" -DPROGRAMATOR_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target manual_screenshots

# shellcheck source=scripts/virtual-display.sh
source "$source_dir/scripts/virtual-display.sh"
work=$(mktemp -d)
cleanup() {
    end_background_processes
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/logs" "$work/run" "$pictures"
start_virtual_display make-screenshots "$work/logs"
# The window in Polish, as its users see it, and no settings of the user's.
export LANG=pl_PL.UTF-8 XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export QT_QPA_PLATFORM=xcb
"$build/tests/manual_screenshots" "$work/run" "$pictures"
pdftoppm -png -r 50 -f 1 -l 1 -singlefile "$work/run/lista.pdf" "$pictures/wydruk-pdf"
optipng -quiet -o2 "$pictures"/*.png
ls -l "$pictures"
