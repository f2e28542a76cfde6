#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program for 64-bit Windows on Debian and packages it:
#
#   bash scripts/build-windows.sh [--jobs N]
#
# It installs what is missing (mingw-w64, NSIS, zip, ...), gets Qt for
# Windows from scripts/build-qt-windows.sh (built once into a cache folder
# outside the clone, about 4 minutes on 15 cores; later runs reuse it), and
# writes into build-windows/:
#
#   host/       a program for this machine: the icon drawer
#               (packaging/windows/host)
#   program/    the cross build of programator.exe, with its icon, version
#               information and manifest as resources, and no console window
#   stage/Programator/
#               programator.exe with the DLLs it needs, stripped, Qt's
#               Polish texts (translations/qtbase_pl.qm), Qt's settings
#               (qt.conf: packaging/windows/qt.conf),
#               README.txt (packaging/windows/README.txt, for Windows
#               users), podrecznik/ (the users' manual as HTML with its
#               pictures, docs/, which F1 opens), LICENSE.txt and licenses/ (the licences of the
#               shipped files, and SOURCES.txt, which names their sources;
#               packaging/windows/gather_licenses.py), as Windows text files
#   dist/programator-<version>-windows-x64.zip
#               the portable zip: the folder Programator/ as staged
#   dist/programator-<version>-windows-x64-setup.exe
#               the installer (NSIS, packaging/windows/programator.nsi)
#
# The files in the zip and the installer carry the time of the last commit,
# and so do the programs' headers, so that the same sources (with the same Qt
# and mingw-w64) give the same zip and installer, byte for byte.
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain="$source_dir/cmake/mingw-w64-x86_64.cmake"
out="$source_dir/build-windows"
jobs=$(nproc)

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
    --help | -h)
        sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
        exit 0
        ;;
    *)
        echo "build-windows: unknown argument: $1" >&2
        exit 2
        ;;
    esac
done

say() { echo "build-windows: $*"; }
die() {
    say "$*" >&2
    exit 1
}

started=$SECONDS

# The package is built with Debian 13's Qt and its host tools: on Debian 12
# the whole build runs in a Debian 13 chroot (scripts/debian-chroot.sh), and
# writes into the same build-windows/.
# shellcheck source=scripts/debian-chroot.sh
source "$source_dir/scripts/debian-chroot.sh"
if debian_chroot_windows_build_needed; then
    say "Debian 12 here: building in a Debian 13 chroot"
    cache_root=${PROGRAMATOR_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/programator}
    mkdir -p "$cache_root"
    debian_chroot_windows_run "$cache_root" "$source_dir" \
        bash "$source_dir/scripts/build-windows.sh" --jobs "$jobs" ||
        die "the build in the Debian 13 chroot failed"
    exit 0
fi

bash "$source_dir/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev nsis zip cmake ninja-build

# --- Qt for Windows -----------------------------------------------------------

qt_prefix=$(bash "$source_dir/scripts/build-qt-windows.sh" --jobs "$jobs" | tail -1)
[ -f "$qt_prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || die "no Qt for Windows in '$qt_prefix'"
say "Qt for Windows: $qt_prefix"

version=$(sed -n 's/^project(programator VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || die "no version in CMakeLists.txt"

# --- Programs for this machine: the icon ----------------------------------------

host_dir="$out/host"
say "building the host tools in $host_dir"
# Built on another release (before the chroot), they start afresh.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "$(cat "$host_dir/release.txt" 2>/dev/null)" != "$release" ]; then
    rm -rf "$host_dir"
    mkdir -p "$host_dir"
    echo "$release" >"$host_dir/release.txt"
fi
cmake -S "$source_dir/packaging/windows/host" -B "$host_dir" -G Ninja >"$out.host-configure.log" 2>&1 ||
    {
        cat "$out.host-configure.log" >&2
        die "configuring the host tools failed"
    }
rm -f "$out.host-configure.log"
cmake --build "$host_dir" -j "$jobs"

icon="$host_dir/programator.ico"
"$host_dir/programator_windows_icon" "$icon.tmp" 16 32 48 256 2>/dev/null ||
    die "drawing the icon failed"
# Replaced only when the drawing changed, so that an unchanged icon does not
# rebuild the program.
if cmp -s "$icon.tmp" "$icon"; then
    rm "$icon.tmp"
else
    mv "$icon.tmp" "$icon"
fi

# --- programator.exe ------------------------------------------------------------

program_dir="$out/program"
say "cross-building programator.exe in $program_dir"
# A build made with another Qt (or on another release) starts afresh: CMake
# keeps the Qt it found first.
if [ "$(cat "$program_dir/qt-prefix.txt" 2>/dev/null)" != "$qt_prefix" ]; then
    rm -rf "$program_dir"
    mkdir -p "$program_dir"
    echo "$qt_prefix" >"$program_dir/qt-prefix.txt"
fi
cmake -S "$source_dir" -B "$program_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" -DCMAKE_FIND_ROOT_PATH="$qt_prefix" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPROGRAMATOR_BUILD_TESTS=OFF \
    -DPROGRAMATOR_WINDOWS_ICON="$icon" >"$out.program-configure.log" 2>&1 ||
    {
        cat "$out.program-configure.log" >&2
        die "configuring the cross build failed"
    }
rm -f "$out.program-configure.log"
cmake --build "$program_dir" -j "$jobs" --target programator programator-cli programator_manual

exe="$program_dir/programator.exe"
[ -f "$exe" ] || die "no $exe"
subsystem=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n "s/^Subsystem\s*//p")
case "$subsystem" in
*"(Windows GUI)"*) ;;
*) die "programator.exe is not a program of the window subsystem ($subsystem)" ;;
esac
# The command line beside it is a console program.
cli_exe="$program_dir/programator-cli.exe"
[ -f "$cli_exe" ] || die "no $cli_exe"
subsystem=$(x86_64-w64-mingw32-objdump -p "$cli_exe" | sed -n "s/^Subsystem\s*//p")
case "$subsystem" in
*"(Windows CUI)"*) ;;
*) die "programator-cli.exe is not a console program ($subsystem)" ;;
esac

# --- The staged folder ------------------------------------------------------------

mingw_file() {
    local file
    file=$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")
    [ -f "$file" ] || die "mingw-w64 has no $1"
    echo "$file"
}

# The time of the last commit: the files' times in the packages, and the
# time strip writes into the programs' headers.
epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)

# The style plugin: qmodernwindowsstyle.dll holds the "windowsvista" style
# that the program asks for (and the Windows 11 style, which it does not use).
style_plugin=qmodernwindowsstyle.dll

stage="$out/stage/Programator"
rm -rf "$out/stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
# The files as they are installed: <source> <place in the folder>.
files=(
    "$exe" programator.exe
    "$cli_exe" programator-cli.exe
    "$qt_prefix/bin/Qt6Core.dll" Qt6Core.dll
    "$qt_prefix/bin/Qt6Gui.dll" Qt6Gui.dll
    "$qt_prefix/bin/Qt6Widgets.dll" Qt6Widgets.dll
    "$qt_prefix/bin/Qt6PrintSupport.dll" Qt6PrintSupport.dll
    "$qt_prefix/plugins/platforms/qwindows.dll" platforms/qwindows.dll
    "$qt_prefix/plugins/styles/$style_plugin" "styles/$style_plugin"
    "$(mingw_file libstdc++-6.dll)" libstdc++-6.dll
    "$(mingw_file libgcc_s_seh-1.dll)" libgcc_s_seh-1.dll
    "$(mingw_file libwinpthread-1.dll)" libwinpthread-1.dll
    "$qt_prefix/translations/qtbase_pl.qm" translations/qtbase_pl.qm
    "$source_dir/packaging/windows/qt.conf" qt.conf
)
for ((i = 0; i < ${#files[@]}; i += 2)); do
    [ -f "${files[i]}" ] || die "missing ${files[i]}"
    cp "${files[i]}" "$stage/${files[i + 1]}"
    case "${files[i + 1]}" in
    *.exe | *.dll)
        SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip --strip-unneeded "$stage/${files[i + 1]}"
        ;;
    esac
done
# The README and the licence as Windows text files: UTF-8 with a byte order
# mark, so that Notepad shows the Polish letters, and CR LF line ends.
windows_text() {
    printf '\xEF\xBB\xBF'
    sed 's/\r$//; s/$/\r/' "$1"
}
windows_text "$source_dir/packaging/windows/README.txt" | sed "s/@VERSION@/$version/g" >"$stage/README.txt"
windows_text "$source_dir/LICENSE" >"$stage/LICENSE.txt"
# The users' manual beside the program, where F1 finds it.
[ -f "$program_dir/podrecznik/index.html" ] || die "no $program_dir/podrecznik/index.html"
cp -r "$program_dir/podrecznik" "$stage/podrecznik"
manual_places=()
while IFS= read -r place; do
    manual_places+=("$place")
done < <(cd "$stage" && find podrecznik -type f | LC_ALL=C sort)

# The licences of everything shipped, with where its source is and how it
# was built: licenses/SOURCES.txt and the texts it names.
places=()
for ((i = 0; i < ${#files[@]}; i += 2)); do
    places+=("${files[i + 1]}")
done
places+=("${manual_places[@]}")
python3 "$source_dir/packaging/windows/gather_licenses.py" \
    --stage "$stage" --qt-cache "$(dirname "$qt_prefix")" --source-dir "$source_dir" \
    --version "$version" --epoch "$epoch" \
    --program-options "CMake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake (the program's files, stripped)" \
    "${places[@]}" || die "gathering the licences failed"

# Every DLL that a staged file imports is staged or one of Windows' own.
staged_names=$(cd "$stage" && find . -type f -printf '%f\n' | tr 'A-Z' 'a-z')
for file in "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        lower=$(echo "$dll" | tr 'A-Z' 'a-z')
        if grep -qxF "$lower" <<<"$staged_names"; then
            continue
        fi
        case "$lower" in
        qt6*.dll | lib*.dll) die "$(basename "$file") needs $dll, which is not staged" ;;
        esac
    done
done

find "$out/stage" -exec touch -h -d "@$epoch" {} +

# --- The portable zip ------------------------------------------------------------

dist="$out/dist"
mkdir -p "$dist"
zip_file="$dist/programator-$version-windows-x64.zip"
rm -f "$zip_file"
say "writing $zip_file"
(cd "$out/stage" && find Programator -type f | LC_ALL=C sort | zip -q -X -9 "$zip_file" -@)

# --- The installer ---------------------------------------------------------------

nsis_dir="$out/nsis"
rm -rf "$nsis_dir"
mkdir -p "$nsis_dir"
files_nsh="$nsis_dir/files.nsh"
{
    echo "; The program's files, written by scripts/build-windows.sh."
    echo '!ifndef UNINSTALL'
    for dir in "" platforms styles translations; do
        echo "    SetOutPath \"\$INSTDIR${dir:+\\$dir}\""
        for ((i = 0; i < ${#files[@]}; i += 2)); do
            place=${files[i + 1]}
            [ "$(dirname "$place")" = "${dir:-.}" ] || continue
            echo "    File \"$stage/$place\""
        done
        if [ -z "$dir" ]; then
            echo "    File \"$stage/README.txt\""
            echo "    File \"$stage/LICENSE.txt\""
        fi
    done
    for dir in podrecznik podrecznik/img; do
        echo "    SetOutPath \"\$INSTDIR\\${dir//\//\\}\""
        for place in "${manual_places[@]}"; do
            if [ "$(dirname "$place")" = "$dir" ]; then
                echo "    File \"$stage/$place\""
            fi
        done
    done
    echo "    SetOutPath \"\$INSTDIR\\licenses\""
    for file in "$stage"/licenses/*; do
        echo "    File \"$file\""
    done
    echo '!else'
    for ((i = 0; i < ${#files[@]}; i += 2)); do
        echo "    Delete \"\$INSTDIR\\${files[i + 1]//\//\\}\""
    done
    echo "    Delete \"\$INSTDIR\\README.txt\""
    echo "    Delete \"\$INSTDIR\\LICENSE.txt\""
    for file in "$stage"/licenses/*; do
        echo "    Delete \"\$INSTDIR\\licenses\\$(basename "$file")\""
    done
    for place in "${manual_places[@]}"; do
        echo "    Delete \"\$INSTDIR\\${place//\//\\}\""
    done
    echo "    RMDir \"\$INSTDIR\\podrecznik\\img\""
    echo "    RMDir \"\$INSTDIR\\podrecznik\""
    echo "    RMDir \"\$INSTDIR\\licenses\""
    echo "    RMDir \"\$INSTDIR\\platforms\""
    echo "    RMDir \"\$INSTDIR\\styles\""
    echo "    RMDir \"\$INSTDIR\\translations\""
    echo '!endif'
} >"$files_nsh"
installed_kib=$(du -sk --apparent-size "$stage" | cut -f1)

setup="$dist/programator-$version-windows-x64-setup.exe"
rm -f "$setup"
say "writing $setup"
makensis -V2 \
    -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files_nsh" -DICON="$icon" \
    -DOUTFILE="$setup" -DINSTALLED_KIB="$installed_kib" \
    "$source_dir/packaging/windows/programator.nsi" >"$nsis_dir/makensis.log" 2>&1 ||
    {
        cat "$nsis_dir/makensis.log" >&2
        die "makensis failed"
    }
touch -d "@$epoch" "$setup"

say "done in $((SECONDS - started)) s:"
ls -l "$zip_file" "$setup" | awk '{printf "  %10d  %s\n", $5, $NF}'
echo "  unpacked: $(du -sh --apparent-size "$stage" | cut -f1) in $stage"
