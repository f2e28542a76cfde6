#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and starting the program need
# beyond g++ and cmake; with --test first, also what the tests need. Packages
# already present are skipped. Further packages may be named as arguments.
#   bash scripts/install-deps.sh [--test] [package ...]
set -euo pipefail

# What building and starting the program needs (Qt Serial Port: the list of
# the ports in the port chooser).
packages=(qt6-base-dev qt6-serialport-dev fonts-liberation2)
# --test: what the tests need as well (scripts/test.sh).
if [ "${1:-}" = "--test" ]; then
    shift
    # GoogleTest, a virtual display for the window's checks, and Python for
    # the checks of the Windows package.
    packages+=(libgtest-dev xvfb xauth python3)
    # poppler-utils (pdftotext, pdfinfo, pdftoppm): the checks of the printed list's PDF.
    packages+=(poppler-utils)
    # dpkg-dev and file: the Debian package's computed dependencies
    # (dpkg-shlibdeps); desktop-file-utils: the check of the menu entry;
    # lintian and appstream (appstreamcli): the checks of the Debian package
    # and of its AppStream metadata.
    packages+=(dpkg-dev file desktop-file-utils lintian appstream)
    # g++-mingw-w64-x86-64-posix, wine64, socat and googletest (its source):
    # the core's tests cross-built for Windows and run under wine.
    packages+=(g++-mingw-w64-x86-64-posix wine64 socat googletest)
    # The Windows package and its checks under wine (scripts/build-windows.sh,
    # tests/windows/): ninja-build, nsis and zip build it;
    # openbox, xdotool, x11-utils (xwininfo, xprop), x11-xkb-utils
    # (setxkbmap), imagemagick (screenshots) and tesseract-ocr with its Polish
    # data (the texts on them) check it on a virtual display.
    packages+=(ninja-build nsis zip unzip openbox xdotool x11-utils x11-xkb-utils imagemagick
        tesseract-ocr tesseract-ocr-pol)
    # dbus (dbus-run-session, dbus-monitor): a session bus of its own for the
    # check of the run's progress on the task bar.
    packages+=(dbus)
    # libreoffice-calc-nogui (soffice): the check that Calc shows the spreadsheet export's texts.
    packages+=(libreoffice-calc-nogui)
fi
packages+=("$@")
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q || true
"${sudo[@]}" apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
