#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt 6 (qtbase) for 64-bit Windows with Debian's mingw-w64, from the
# source of Debian's own qt6-base package, and caches the result outside the
# clone. The last line on stdout is the Qt prefix; everything else goes to
# stderr, and the long steps log to files in the cache folder:
#
#   qt_prefix=$(bash scripts/build-qt-windows.sh | tail -1)
#
# Options:
#   --jobs N    parallel compile jobs (default: nproc)
#   --rebuild   throw away this configuration's cached build and build again
#   --help
# Environment:
#   PROGRAMATOR_QT_CACHE  cache root (default ${XDG_CACHE_HOME:-$HOME/.cache}/programator)
#
# The build lands in <cache root>/qt-<version>-mingw-<key>/, where <key> is a
# short hash of the Debian source version, the configure options and the
# toolchain file's settings (its comments aside); changing any of them builds
# a fresh Qt beside the old one. A build counts as complete only once its stamp file is written, so
# an interrupted run is simply run again: the unpacked source and a finished
# configure step are kept, ninja resumes the compile, install starts over.
# A first build takes about 5 minutes on 15 cores with 8 jobs (the chroot
# below made, configure ~12 s, compile ~240 s) and installs about 90 MB; the
# cache folder keeps the source and build trees too (about 1.8 GB). Run it in the background
# if your shell limits foreground commands:
#
#   nohup bash scripts/build-qt-windows.sh >/tmp/qt-windows.out 2>/tmp/qt-windows.err &
#
# The host Qt (qt6-base-dev, qt6-base-dev-tools) provides moc, uic and rcc, so
# the Windows Qt must be the same version: the source is pinned to the
# installed qt6-base-dev version, unpacked with Debian's patches applied and
# then ours (packaging/windows/qt6-base-*.patch). On Debian 12, whose Qt is
# 6.4, the script runs itself in a Debian 13 chroot
# (scripts/debian-chroot.sh; needs root), so that the Windows Qt is Debian
# 13's 6.8 with its host tools; the prefix is at the same path outside. Built: Core, Gui, Widgets, PrintSupport and
# Test, with accessibility; no network, sql, xml, concurrent, opengl, vulkan
# or tablet events (Debian's source lacks wintab). Qt Serial Port is not
# built: the archive holds no qt6-serialport source to build it from, so the
# Windows program lists its ports through its own Win32 layer.
#
# Cross-building a program against it. Our toolchain file searches packages
# on the Windows side only, so CMAKE_PREFIX_PATH alone (or Qt6_DIR) is not
# enough: the prefix must also be a find root. moc, uic and rcc come from the
# host Qt in /usr, which the Windows Qt records as its QT_HOST_PATH.
#
#   cmake -S . -B build-windows -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=/work/main/cmake/mingw-w64-x86_64.cmake \
#       -DCMAKE_PREFIX_PATH="$qt_prefix" -DCMAKE_FIND_ROOT_PATH="$qt_prefix"
#   cmake --build build-windows
#
# (-DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" works
# as well: Qt's own toolchain file loads the copy of ours kept in the cache.)
#
# Qt's Polish texts, translations/qtbase_pl.qm in the prefix, are built
# with lrelease (qt6-l10n-tools) from Debian's source package
# qt6-translations of the installed qt6-translations-l10n, which must be of
# the same Qt version; the translations.stamp beside the prefix names both.
#
# Files an .exe linked against it needs beside it at run time:
#   $qt_prefix/bin/Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll (Qt6Test.dll for tests)
#   $qt_prefix/bin/Qt6PrintSupport.dll where the program prints (Qt 6 has the
#   Windows printers in it, with no plugin of their own)
#   $qt_prefix/plugins/platforms/qwindows.dll        -> platforms/qwindows.dll
#   $qt_prefix/plugins/styles/qmodernwindowsstyle.dll -> styles/qmodernwindowsstyle.dll
#   $qt_prefix/translations/qtbase_pl.qm             -> translations/qtbase_pl.qm
#   (plugins/platforms/qoffscreen.dll for runs without a display)
#   /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll
#   /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll
#   /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
# (x86_64-w64-mingw32-g++-posix -print-file-name=<dll> finds all three.)
#
# Under wine: wine hides the Unix QT_* variables from Windows programs, so
# set WINEQT_QPA_PLATFORM=offscreen rather than QT_QPA_PLATFORM; a test's
# console output may not come through, so write it to a file (-o result.txt,txt).
# Wine re-creates the dosdevices com links each time it starts, from the
# serial devices it finds (/dev/ttyS0 becomes COM1) unless the prefix's
# HKLM\Software\Wine\Ports names COM1..COM3 itself; a detected /dev/ttyS0
# then still shows up as COM4, so keep /dev/ttyS* masked in every run.
set -euo pipefail

# Keep stdout for the prefix alone.
exec 3>&1 1>&2

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain="$source_dir/cmake/mingw-w64-x86_64.cmake"
jobs=$(nproc)
rebuild=0
arguments=("$@")

while [ $# -gt 0 ]; do
    case "$1" in
    --jobs)
        jobs=${2:?--jobs needs a number}
        shift 2
        ;;
    --jobs=*)
        jobs=${1#--jobs=}
        shift
        ;;
    --rebuild)
        rebuild=1
        shift
        ;;
    --help | -h)
        sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
        exit 0
        ;;
    *)
        echo "build-qt-windows: unknown argument: $1" >&2
        exit 2
        ;;
    esac
done

say() { echo "build-qt-windows: $*"; }
die() {
    say "$*"
    exit 1
}

cache_root=${PROGRAMATOR_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/programator}

# On Debian 12 the same script runs in a Debian 13 chroot, where the Qt of
# the Windows package and its host tools are.
# shellcheck source=scripts/debian-chroot.sh
source "$source_dir/scripts/debian-chroot.sh"
if debian_chroot_windows_build_needed; then
    say "Debian 12 here: building Debian 13's Qt in a Debian 13 chroot"
    mkdir -p "$cache_root"
    debian_chroot_windows_run "$cache_root" "$source_dir" \
        bash "$source_dir/scripts/build-qt-windows.sh" "${arguments[@]}" >&3 ||
        die "the build in the Debian 13 chroot failed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    sudo=(false)
fi
export DEBIAN_FRONTEND=noninteractive

# --- Packages -------------------------------------------------------------

packages=(g++-mingw-w64-x86-64-posix ninja-build cmake perl python3 xz-utils dpkg-dev patch
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    "${sudo[@]}" apt-get update -q || true
    "${sudo[@]}" apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}" ||
        die "could not install ${missing[*]} (needs root or sudo)"
fi
[ -f "$toolchain" ] || die "toolchain file $toolchain is missing"

# The Windows Qt is built from the same source version as the host Qt.
deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream_version=${deb_version#*:}
upstream_version=${upstream_version%-*}
qt_version=${upstream_version%%+*}

configure_options=(
    -release -nomake tests -nomake examples
    -xplatform win32-g++ -qt-host-path /usr
    -no-opengl -no-dbus -no-feature-network -no-feature-sql
    -no-feature-concurrent -no-feature-xml -no-feature-vulkan
    # Debian's source lacks src/3rdparty/wintab (and iaccessible2, sqlite).
    -no-feature-tabletevent
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
    -no-pkg-config -no-icu
)
cmake_options=(-G Ninja -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

# Our own patches, applied after Debian's (packaging/windows/qt6-base-*.patch).
own_patches=("$source_dir"/packaging/windows/qt6-base-*.patch)
[ -f "${own_patches[0]}" ] || own_patches=()

key=$({
    echo "qt6-base $deb_version with its Debian patches"
    [ ${#own_patches[@]} -eq 0 ] || cat "${own_patches[@]}"
    echo "g++-mingw-w64-x86-64-posix $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
    printf '%s\n' "${configure_options[@]}" -- "${cmake_options[@]}"
    # The toolchain's settings, not its comments or blank lines.
    sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' "$toolchain"
} | sha256sum | cut -c1-12)

cache="$cache_root/qt-$qt_version-mingw-$key"
prefix="$cache/prefix"
stamp="$cache/complete.stamp"
mkdir -p "$cache"

finished() {
    [ -f "$stamp" ] && [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]
}

# One build per cache folder at a time; a second run waits for the first.
exec 9>"$cache/lock"
if ! flock -n 9; then
    say "another run is building $cache; waiting for it"
    flock 9
fi

if [ $rebuild -eq 1 ]; then
    say "removing the cached build in $cache"
    rm -rf "$stamp" "$prefix" "$cache/build" "$cache/source"
fi

# Qt's Polish texts: translations/qtbase_pl.qm from the translations/qtbase_pl.ts
# of Debian's qt6-translations source of this Qt version, built once into a
# folder of its own and copied into the prefix.
translations() {
    local version upstream folder qm
    version=$(dpkg-query -W -f='${Version}' qt6-translations-l10n)
    upstream=${version#*:}
    upstream=${upstream%-*}
    [ "${upstream%%+*}" = "$qt_version" ] ||
        die "qt6-translations-l10n $version is not of Qt $qt_version"
    folder="$cache_root/qt6-translations-$version"
    qm="$folder/qtbase_pl.qm"
    if [ ! -f "$folder/.built" ]; then
        say "building qtbase_pl.qm from the qt6-translations $version source"
        rm -rf "$folder"
        mkdir -p "$folder"
        (cd "$folder" && apt-get source --download-only -q "qt6-translations=$version") >"$folder/download.log" 2>&1 ||
            die "apt-get source qt6-translations=$version failed (see $folder/download.log)"
        tar -xJf "$folder/qt6-translations_${upstream}.orig.tar.xz" -C "$folder" --no-same-owner \
            --strip-components=2 --wildcards '*/translations/qtbase_pl.ts' ||
            die "the qt6-translations source has no translations/qtbase_pl.ts"
        /usr/lib/qt6/bin/lrelease -silent "$folder/qtbase_pl.ts" -qm "$qm" ||
            die "lrelease failed on qtbase_pl.ts"
        {
            echo "qt6-translations $version"
            echo "lrelease qt6-l10n-tools $(dpkg-query -W -f='${Version}' qt6-l10n-tools)"
        } >"$folder/.built"
    fi
    mkdir -p "$prefix/translations"
    cp "$qm" "$prefix/translations/qtbase_pl.qm"
    cp "$folder/.built" "$cache/translations.stamp"
}

if finished; then
    say "using the cached Qt $qt_version in $prefix"
    translations
    echo "$prefix" >&3
    exit 0
fi

# --- Source ---------------------------------------------------------------

# The Debian source package, shared by every configuration of the same version.
download="$cache_root/qt6-base-source-$deb_version"
orig="$download/qt6-base_${upstream_version}.orig.tar.xz"

# Reads /etc/apt/sources.list.d/debian.sources. "check": is there a deb-src
# stanza for the main archive's suite of this release (bookworm, trixie)?
# "stanza": prints the existing deb stanza for the main archive turned into a
# deb-src one for that suite.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
debian_sources() {
    python3 - "$1" /etc/apt/sources.list.d/debian.sources "$release" <<'EOF'
import sys
mode, path, release = sys.argv[1:4]
stanzas, fields, last = [], {}, None
for line in open(path).read().splitlines() + [""]:
    if line.startswith("#"):
        continue
    if not line.strip():
        if fields:
            stanzas.append(fields)
        fields, last = {}, None
    elif line[0] in " \t" and last:
        fields[last] += " " + line.strip()
    else:
        last, _, value = line.partition(":")
        last = last.strip().lower()
        fields[last] = value.strip()

def main_archive(s, kind):
    return (kind in s.get("types", "").split()
            and any(u.rstrip("/").endswith("/debian") for u in s.get("uris", "").split())
            and release in s.get("suites", "").split())

if mode == "check":
    sys.exit(0 if any(main_archive(s, "deb-src") and "main" in s.get("components", "").split()
                      for s in stanzas) else 1)
for s in stanzas:
    if main_archive(s, "deb"):
        print()
        print("Types: deb-src")
        print("URIs:", s["uris"])
        print("Suites:", release)
        print("Components:", s.get("components", "main"))
        if "signed-by" in s:
            print("Signed-By:", s["signed-by"])
        sys.exit(0)
sys.exit(1)
EOF
}

if [ ! -f "$download/.downloaded" ]; then
    if ! apt-cache showsrc qt6-base 2>/dev/null | grep -qxF "Version: $deb_version"; then
        if [ -f /etc/apt/sources.list.d/debian.sources ] && ! debian_sources check; then
            stanza=$(debian_sources stanza) ||
                die "no deb stanza for the main archive in /etc/apt/sources.list.d/debian.sources"
            say "adding a deb-src stanza to /etc/apt/sources.list.d/debian.sources"
            # A blank line must part it from the last stanza.
            [ -z "$(tail -c 1 /etc/apt/sources.list.d/debian.sources)" ] || stanza=$'\n'$stanza
            printf '%s\n' "$stanza" | "${sudo[@]}" tee -a /etc/apt/sources.list.d/debian.sources >/dev/null ||
                die "could not add the deb-src stanza (needs root or sudo)"
        elif [ ! -f /etc/apt/sources.list.d/debian.sources ] &&
            line=$(grep -m1 -E "^deb +[^ ]+/debian/? +$release +" /etc/apt/sources.list 2>/dev/null) &&
            ! grep -qE "^deb-src +[^ ]+/debian/? +$release " /etc/apt/sources.list; then
            # A one-line sources.list (a chroot made with mmdebstrap, say).
            say "adding a deb-src line to /etc/apt/sources.list"
            printf '%s\n' "deb-src ${line#deb }" | "${sudo[@]}" tee -a /etc/apt/sources.list >/dev/null ||
                die "could not add the deb-src line (needs root or sudo)"
        fi
        say "apt-get update"
        "${sudo[@]}" apt-get update -q || die "apt-get update failed"
    fi
    say "downloading the qt6-base $deb_version source"
    rm -rf "$download"
    mkdir -p "$download"
    (cd "$download" && apt-get source --download-only -q "qt6-base=$deb_version") ||
        die "apt-get source qt6-base=$deb_version failed"
    [ -f "$orig" ] || die "no $orig after apt-get source"
    touch "$download/.downloaded"
fi

# The source with Debian's patches applied (dpkg-source -x applies the series
# of debian/patches/).
qt_source="$cache/source"
if [ ! -f "$qt_source/.unpacked" ]; then
    dsc="$download/qt6-base_${deb_version#*:}.dsc"
    say "unpacking $(basename "$dsc") with its Debian patches"
    rm -rf "$qt_source" "$qt_source.tmp"
    dpkg-source --no-check -x "$dsc" "$qt_source.tmp" >"$cache/unpack.log" 2>&1 ||
        die "dpkg-source -x $dsc failed (see $cache/unpack.log)"
    for patch in "${own_patches[@]}"; do
        say "applying $(basename "$patch")"
        patch -d "$qt_source.tmp" -p1 --no-backup-if-mismatch <"$patch" >>"$cache/unpack.log" 2>&1 ||
            die "$(basename "$patch") does not apply (see $cache/unpack.log)"
    done
    mv "$qt_source.tmp" "$qt_source"
    touch "$qt_source/.unpacked"
fi

# --- Configure, build, install ---------------------------------------------

# Qt records the toolchain file's path in its qt.toolchain.cmake: a copy in the
# cache keeps the build independent of where the clone lives.
# Copied only when it differs: a newer copy would make the build re-run CMake.
cmp -s "$toolchain" "$cache/mingw-w64-x86_64.cmake" || cp "$toolchain" "$cache/mingw-w64-x86_64.cmake"

build="$cache/build"
run_logged() {
    local log=$1 started=$SECONDS
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log"
        die "failed after $((SECONDS - started)) s; see $log"
    fi
    say "  done in $((SECONDS - started)) s"
}

if [ ! -f "$build/.configured" ]; then
    say "configuring Qt $qt_version for Windows (log: $cache/configure.log)"
    rm -rf "$build"
    mkdir -p "$build"
    run_logged "$cache/configure.log" \
        env -C "$build" \
        "$qt_source/configure" -prefix "$prefix" "${configure_options[@]}" -- \
        "${cmake_options[@]}" -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-w64-x86_64.cmake"
    touch "$build/.configured"
fi

say "building with $jobs jobs (log: $cache/build.log)"
run_logged "$cache/build.log" cmake --build "$build" --parallel "$jobs"

say "installing into $prefix (log: $cache/install.log)"
rm -rf "$prefix"
run_logged "$cache/install.log" cmake --install "$build"

finished_files=("$prefix/bin/Qt6Core.dll" "$prefix/bin/Qt6Gui.dll" "$prefix/bin/Qt6Widgets.dll"
    "$prefix/bin/Qt6Test.dll" "$prefix/bin/Qt6PrintSupport.dll"
    "$prefix/plugins/platforms/qwindows.dll"
    "$prefix/lib/cmake/Qt6/Qt6Config.cmake")
for file in "${finished_files[@]}"; do
    [ -f "$file" ] || die "the install lacks $file"
done

{
    echo "qt6-base $deb_version"
    echo "key $key"
    # Debian's patches, as dpkg-source applied them.
    echo "patches$(sed -e '/^[[:space:]]*#/d' -e 's/[[:space:]].*//' "$qt_source/debian/patches/series" |
        sed '/^$/d' | sed 's/^/ /' | tr -d '\n')"
    echo "own patches$(for patch in "${own_patches[@]}"; do printf ' %s' "$(basename "$patch")"; done)"
    echo "configure -prefix $prefix ${configure_options[*]} -- ${cmake_options[*]}" \
        "-DCMAKE_TOOLCHAIN_FILE=$cache/mingw-w64-x86_64.cmake"
    date -u +'built %Y-%m-%dT%H:%M:%SZ'
} >"$stamp.tmp"
mv "$stamp.tmp" "$stamp"
translations
say "Qt $qt_version for Windows is in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix" >&3
