#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and starting the program need
# beyond g++ and cmake; with --test first, also what the tests need. Packages
# already present are skipped. Further packages may be named as arguments.
# --test-native: only what the native tests and the Debian package need, not
# the Windows build's (the check on the other release, in a chroot).
#   bash scripts/install-deps.sh [--test | --test-native] [package ...]
# Debian 12 (bookworm) and Debian 13 (trixie) are known; where a package's
# name differs between them, the release's name in /etc/os-release chooses.
set -euo pipefail
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# The names that differ between the releases. Liberation 2 (the window's
# font where there is no MS Sans Serif) is fonts-liberation2 on Debian 12;
# on Debian 13 fonts-liberation holds it and fonts-liberation2 is only a
# transitional package. Releases after 13 are taken to keep 13's names.
case "$release" in
    bookworm) liberation=fonts-liberation2 ;;
    trixie) liberation=fonts-liberation ;;
    *)
        echo "install-deps: Debian 12 (bookworm) or 13 (trixie) expected, not \"${release:-unknown}\"; trying Debian 13's package names" >&2
        liberation=fonts-liberation
        ;;
esac

# What building and starting the program needs: libudev for the list of the
# serial ports (libudev-dev on both releases), and Qt's Polish translations
# for the texts Qt draws itself (file dialogs, the edit boxes' menu, key
# names); pandoc makes the users' manual into HTML; zlib1g-dev unpacks a
# workbook that a spreadsheet saved again.
packages=(qt6-base-dev libudev-dev qt6-translations-l10n "$liberation" pandoc zlib1g-dev)
# --test: what the tests need as well (scripts/test.sh).
mode=
case "${1:-}" in
    --test | --test-native)
        mode=$1
        shift
        ;;
esac
if [ -n "$mode" ]; then
    # GoogleTest, a virtual display for the window's checks, and Python for
    # the checks of the Windows package.
    packages+=(libgtest-dev xvfb xauth python3)
    # poppler-utils (pdftotext, pdfinfo, pdftoppm): the checks of the printed list's PDF.
    packages+=(poppler-utils)
    # openbox and optipng: the manual's pictures (scripts/make-screenshots.sh).
    packages+=(openbox optipng)
    # build-essential, dpkg-dev, debhelper and file: the Debian package and
    # its computed dependencies (dpkg-shlibdeps); desktop-file-utils: the
    # check of the menu entry; lintian and appstream (appstreamcli): the
    # checks of the Debian package and of its AppStream metadata.
    packages+=(build-essential dpkg-dev debhelper file desktop-file-utils lintian appstream)
    # socat: a serial line of another program, natively and under wine.
    packages+=(socat)
fi
if [ "$mode" = "--test" ]; then
    # mmdebstrap and mount: the chroot of the other release
    # (scripts/other-release-check.sh).
    packages+=(mmdebstrap mount)
    # g++-mingw-w64-x86-64-posix, wine64 and googletest (its source): the
    # core's tests cross-built for Windows and run under wine;
    # libz-mingw-w64-dev: zlib for Windows, linked in statically.
    packages+=(g++-mingw-w64-x86-64-posix wine64 googletest libz-mingw-w64-dev)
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
