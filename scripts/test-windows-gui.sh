#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Windows package of the program under wine, with a display of its
# own (Xvfb and openbox, Polish keyboard layout) and a wine prefix of its own
# whose COM1 and COM2 are pseudo terminals and whose COM3 leads nowhere:
#
#   bash scripts/test-windows-gui.sh
#
# Needs root (it runs wine in a mount namespace of its own, where every
# /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* is /dev/null) and no display: it
# brings its own. It builds the package first (scripts/build-windows.sh, which
# reuses the cached Qt for Windows) and installs what is missing. It checks:
#
#   packages     the zip holds the program's files and nothing else,
#                README.txt has CR LF line ends, programator.exe is a program
#                of the window subsystem with its icon, version information
#                and manifest
#   installer    the installer installs silently (/S) into Program Files,
#                with the Start-menu entry and the entry in the list of
#                installed programs; the entry starts the program in the
#                user's Documents folder; the uninstaller (/S) removes the
#                files, the entry and the list entry, and leaves dane.dat
#   first start  programator.exe from the zip, started in an empty folder,
#                shows its window and one box "File not found." titled
#                "programator"
#   look         the boxes "programator" and "Information" have the fixed
#                dialog frame with a close box and no sizeable frame or
#                maximise box (their window style, which the small
#                tests/windows/window_styles.c reads), a fixed size for the
#                window manager and their frame's middle at the centre of the
#                screen; the grid's label column and header row are in the
#                window's button colour with the lines of the other cells,
#                their texts whole (tests/windows/look.py)
#   save         Alt+Z writes dane.dat, the empty table (512 bytes of CR LF),
#                and shows the box "Information"
#   Polish       "5", "Łódź" and "0123" typed into the editor, Enter, Alt+Z:
#                dane.dat holds the description in Windows-1250
#   run          Alt+P sends the 128 records of 33 bytes into COM1, the very
#                bytes the Linux build (packaging/windows/host) makes of the
#                same dane.dat; the port is set to 4800 baud, 8 data bits, no
#                parity, 2 stop bits; the records come one every 500 ms (the
#                pace is printed: median and worst offset); the window shows
#                "Koniec zapisywania pamięci" at the end
#   no port      Alt+P on COM3, which cannot be opened, shows the box "Error"
#                "Niewłaściwa nazwa portu / lub port jest już otwarty przez
#                inny program"
#   second copy  a second copy of the program asks for COM2 while the first
#                one runs on it and gets the box "Error". Wine gives a second
#                process the same serial port (it does not keep ports
#                exclusive); the port's claim, a named mutex the program
#                holds with the port, keeps the second copy out there too.
#   COM10        another copy chooses the port group's fourth choice by keys
#                (Tab to the port group, Down to "Inny…"), which opens the
#                port chooser; it lists COM10, a pseudo terminal as well,
#                "COM10" typed and Enter choose it, the choice shows
#                "COM10", and Alt+P sends the records into COM10, which
#                Windows opens only as \\.\COM10
#
# Every check prints PASS or FAIL (WINE for what wine cannot show); the script
# ends with a summary and fails when any check failed. It takes about 2.5
# minutes with a warm Qt cache, the programming run's 64 s included.
#
# The screenshots, the received bytes and their times, and the logs are kept
# in build-windows/gui-test/ (screenshots in its screenshots/); the wine prefix
# goes when the script ends. The texts in the boxes and the window are read
# from the screenshots with tesseract where the check says so.
#
# Serial devices: wine links every /dev/ttyS* it finds to a COM name. The
# prefix names COM1 to COM3 in its registry (HKLM\Software\Wine\Ports, written
# into system.reg before wine first runs with it), so those are the pseudo
# terminals; the /dev/ttyS0 that wine still finds becomes COM4, which the
# script removes as soon as wine's session has started (before any Windows
# program but wine's own cmd ran). Before every program starts, the script
# checks that no COM name leads to a /dev/ttyS* and that those are still
# /dev/null, and stops otherwise.
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
results="$source_dir/build-windows/gui-test"
shots="$results/screenshots"

say() { echo "test-windows-gui: $*"; }
die() {
    say "$*" >&2
    exit 1
}

# --- Outside: build, tools, then into a mount namespace of our own ----------

if [ "${1:-}" != "--inside" ]; then
    [ "$(id -u)" -eq 0 ] || die "needs root, for a private mount namespace (unshare -m)"
    started=$SECONDS
    bash "$source_dir/scripts/install-deps.sh" wine64 socat xvfb xauth openbox xdotool \
        x11-utils x11-xkb-utils imagemagick tesseract-ocr tesseract-ocr-pol unzip util-linux
    bash "$source_dir/scripts/build-windows.sh"
    say "package built in $((SECONDS - started)) s"
    exec unshare --mount bash "${BASH_SOURCE[0]}" --inside
fi

# --- Inside: the serial devices masked ---------------------------------------

[ "$(readlink /proc/self/ns/mnt)" != "$(readlink /proc/1/ns/mnt)" ] ||
    die "not in a mount namespace of its own; refusing to run wine"
mount --make-rprivate /

null_device=$(stat -L -c '%t:%T' /dev/null)
shopt -s nullglob
serial_devices=(/dev/ttyS* /dev/ttyUSB* /dev/ttyACM*)
shopt -u nullglob
for device in "${serial_devices[@]}"; do
    mount --bind /dev/null "$device" || die "cannot mask $device"
done
masks_ok() {
    local device
    for device in "${serial_devices[@]}"; do
        [ -c "$device" ] && [ "$(stat -L -c '%t:%T' "$device")" = "$null_device" ] || return 1
    done
}
masks_ok || die "a serial device is not /dev/null in this namespace; refusing to run wine"
say "masked with /dev/null: ${serial_devices[*]:-(no serial devices)}"

wine_dir=/usr/lib/wine
wine=$wine_dir/wine64
wineserver=$wine_dir/wineserver
[ -x "$wine" ] && [ -x "$wineserver" ] || die "wine64 is not installed ($wine)"

dist="$source_dir/build-windows/dist"
host="$source_dir/build-windows/host"
version=$(sed -n 's/^project(programator VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
zip_file="$dist/programator-$version-windows-x64.zip"
setup="$dist/programator-$version-windows-x64-setup.exe"
for file in "$zip_file" "$setup" "$host/programator_record_stream" "$host/programator_line_reader"; do
    [ -f "$file" ] || die "missing $file (scripts/build-windows.sh makes it)"
done

rm -rf "$results"
mkdir -p "$results" "$shots"
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/programator-gui.XXXXXX")
background_pids=()
cleanup() {
    set +e
    if [ -d "$sandbox/prefix" ]; then
        WINEPREFIX="$sandbox/prefix" "$wineserver" -k 2>/dev/null
        WINEPREFIX="$sandbox/prefix" "$wineserver" -w 2>/dev/null
    fi
    for pid in "${background_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${background_pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$sandbox"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- Checks and their summary ------------------------------------------------

passed=()
failed=()
# What wine does not do as Windows does, so that the check cannot be made
# here: reported, and no failure.
wine_differs=()
known() {
    wine_differs+=("$1: $2")
    say "WINE  $1: $2"
}
pass() {
    passed+=("$1")
    say "PASS  $1${2:+: $2}"
}
fail() {
    failed+=("$1")
    say "FAIL  $1${2:+: $2}"
}
summary() {
    echo
    echo "=== Windows checks under wine: ${#passed[@]} passed, ${#failed[@]} failed," \
        "${#wine_differs[@]} not checkable under wine"
    local name
    for name in "${passed[@]}"; do echo "  pass  $name"; done
    for name in "${wine_differs[@]}"; do echo "  wine  $name"; done
    for name in "${failed[@]}"; do echo "  FAIL  $name"; done
    echo "  screenshots: $shots"
    echo "  logs, received bytes and times: $results"
}

# --- The lines: socat pseudo-terminal pairs -----------------------------------

lines="$sandbox/lines"
mkdir -p "$lines"
# COM1, COM2 and COM10: comN is the port side, which wine opens; comN-far is
# the other end, where the device would be. COM3 leads to a name where there
# is no device, a port that cannot be opened.
for n in 1 2 10; do
    socat "pty,raw,echo=0,link=$lines/com$n" "pty,raw,echo=0,link=$lines/com$n-far" \
        2>"$results/socat-com$n.log" &
    background_pids+=($!)
done
for n in 1 2 10; do
    for _ in $(seq 100); do
        [ -c "$lines/com$n" ] && [ -c "$lines/com$n-far" ] && break
        sleep 0.05
    done
    [ -c "$lines/com$n" ] || die "socat made no pseudo terminal for COM$n"
done
com1=$(readlink -f "$lines/com1")
com1_far=$(readlink -f "$lines/com1-far")
com2=$(readlink -f "$lines/com2")
com3="$lines/no-port-here"
com10=$(readlink -f "$lines/com10")
com10_far=$(readlink -f "$lines/com10-far")
port_path() {
    case $1 in
    1) echo "$com1" ;;
    2) echo "$com2" ;;
    3) echo "$com3" ;;
    10) echo "$com10" ;;
    esac
}

# --- The wine prefix ---------------------------------------------------------

export WINEPREFIX="$sandbox/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installers for a prefix that needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# A home of its own, so that the prefix's user folders (Documents, ...) are
# folders of the prefix and lead nowhere else.
export HOME="$sandbox/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
export LANG=C.UTF-8
unset LC_ALL

say "making a wine prefix in $WINEPREFIX"
prefix_started=$SECONDS
# No display yet: wineboot makes the prefix without one. Without 32-bit wine
# it complains about syswow64; that is harmless.
DISPLAY= "$wine" wineboot -i >"$results/wineboot.log" 2>&1 || {
    cat "$results/wineboot.log" >&2
    die "wineboot failed"
}
"$wineserver" -w

# The ports in the prefix's registry, written while no wineserver runs.
system_reg="$WINEPREFIX/system.reg"
grep -q '^\[Software\\\\Wine\\\\Ports\]' "$system_reg" || die "no Wine\\Ports key in $system_reg"
awk -v c1="$com1" -v c2="$com2" -v c3="$com3" -v c10="$com10" '
    { print }
    index($0, "[Software\\\\Wine\\\\Ports]") == 1 {
        if ((getline line) > 0) print line
        printf "\"COM1\"=\"%s\"\n\"COM2\"=\"%s\"\n\"COM3\"=\"%s\"\n", c1, c2, c3
        printf "\"COM10\"=\"%s\"\n", c10
    }' "$system_reg" >"$system_reg.new"
mv "$system_reg.new" "$system_reg"
grep -A4 '^\[Software\\\\Wine\\\\Ports\]' "$system_reg" | grep -qF "\"COM1\"=\"$com1\"" ||
    die "could not name the ports in $system_reg"

# No COM name leads to a serial device of the machine, COM1 to COM3 lead
# where the prefix's registry names them, and the serial devices are still
# /dev/null.
ports_ok() {
    local link target n
    masks_ok || {
        say "a serial device is no longer /dev/null"
        return 1
    }
    shopt -s nullglob
    for link in "$WINEPREFIX"/dosdevices/com*; do
        target=$(readlink "$link" || true)
        case "$target $(readlink -f "$link" || true)" in
        *ttyS* | *ttyUSB* | *ttyACM*)
            shopt -u nullglob
            say "$(basename "$link") leads to $target"
            return 1
            ;;
        esac
    done
    shopt -u nullglob
    for n in 1 2 3 10; do
        [ "$(readlink -f "$WINEPREFIX/dosdevices/com$n")" = "$(port_path $n)" ] || {
            say "com$n does not lead to $(port_path $n)"
            return 1
        }
    done
    [ ! -e "$com3" ] || {
        say "there is something at $com3"
        return 1
    }
}
# Starts a Windows program: only when the ports are as they must be.
guard() {
    ports_ok || die "refusing to start a Windows program: the COM names are not safe"
}

# Wine's session, kept up until the end: its mount manager links the ports
# when it starts, the registry's COM1 to COM3 and the /dev/ttyS* it finds.
# It is started by wine's own cmd with no COM names at all.
rm -f "$WINEPREFIX"/dosdevices/com*
"$wineserver" -p
"$wine" cmd /c exit >/dev/null 2>&1 || true
shopt -s nullglob
for link in "$WINEPREFIX"/dosdevices/com*; do
    case "$(readlink "$link")" in
    /dev/ttyS* | /dev/ttyUSB* | /dev/ttyACM*)
        say "removing $(basename "$link") -> $(readlink "$link") (masked), which wine added"
        rm -f "$link"
        ;;
    esac
done
shopt -u nullglob
ports_ok || die "COM1 to COM3 are not as the registry names them after wine's start"
say "prefix ready in $((SECONDS - prefix_started)) s; COM1 $com1 (far end $com1_far)," \
    "COM2 $com2, COM3 $com3 (nothing there)"
ls -l "$WINEPREFIX/dosdevices/" >"$results/dosdevices.txt"

# --- The display -------------------------------------------------------------

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$sandbox/display" \
    >"$results/xvfb.log" 2>&1 &
background_pids+=($!)
for _ in $(seq 100); do
    [ -s "$sandbox/display" ] && break
    sleep 0.05
done
display_number=$(head -1 "$sandbox/display")
[ -n "$display_number" ] || die "Xvfb did not start"
export DISPLAY=":$display_number"
# The display answers, then a window manager runs on it (openbox has been
# seen to miss a display that had only just come up: it is started again).
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || die "display $DISPLAY does not answer"
window_manager_up=0
for attempt in 1 2 3; do
    openbox >>"$results/openbox.log" 2>&1 &
    openbox_pid=$!
    background_pids+=("$openbox_pid")
    for _ in $(seq 50); do
        if grep -q 'window id' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"; then
            window_manager_up=1
            break
        fi
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ $window_manager_up -eq 0 ] || break
    kill "$openbox_pid" 2>/dev/null || true
done
[ $window_manager_up -eq 1 ] || die "openbox does not start on $DISPLAY (see $results/openbox.log)"
# A Polish keyboard: Polish letters are typed as a Polish user types them
# (AltGr+L, AltGr+O, AltGr+X). Wine reads the layout when a program starts.
setxkbmap pl || die "setxkbmap pl failed"
sleep 1
say "display $DISPLAY (Xvfb and openbox), keyboard layout pl"

# --- Helpers for windows -------------------------------------------------------

# Prints the ids of the visible windows whose name matches the regular
# expression, one a line.
windows_named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
# Waits up to $2 s for a visible window named like $1 that is not among the
# ids in $3; prints its id.
wait_window() {
    local pattern=$1 timeout=$2 except=${3:-} id
    local until=$((SECONDS + timeout))
    while [ $SECONDS -le $until ]; do
        for id in $(windows_named "$pattern"); do
            if ! grep -qxF "$id" <<<"$except"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}
wait_gone() {
    local id=$1 timeout=$2
    local until=$((SECONDS + timeout))
    while [ $SECONDS -le $until ]; do
        xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
        grep -qxF "$id" <<<"$(windows_named .)" || return 0
        sleep 0.2
    done
    return 1
}
# Gives the window the focus and presses the keys.
keys_to() {
    local id=$1
    shift
    timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 ||
        xdotool windowfocus "$id" >/dev/null 2>&1 || true
    sleep 0.3
    xdotool key --delay 80 "$@"
}
shot() {
    import -window root "$shots/$1.png"
}
# The inside of a window on the screen: "X Y WIDTH HEIGHT". (xdotool's
# getwindowgeometry counts the window manager's frame in twice.)
window_area() {
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
        END { printf "%d %d %d %d\n", x, y, w, h }'
}
# The text in a window's part of a screenshot, by tesseract (Polish and
# English), enlarged three times first. Optionally only the part at LEFT TOP
# of WIDTH x HEIGHT inside the window.
read_text() {
    local name=$1 id=$2 x y w h
    read -r x y w h < <(window_area "$id")
    if [ $# -ge 6 ]; then
        x=$((x + $3)) y=$((y + $4)) w=$5 h=$6
    fi
    convert "$shots/$name.png" -crop "${w}x${h}+${x}+${y}" +repage \
        -colorspace Gray -resize 300% "$sandbox/ocr.png"
    tesseract "$sandbox/ocr.png" - -l pol+eng --psm 6 2>/dev/null | tr -s ' \n' '  '
}
# Does the text hold the words? Compared without case and without Polish
# letters, which OCR may miss.
text_has() {
    local text wanted
    text=$(echo "$1" | tr 'A-Z' 'a-z' | iconv -f UTF-8 -t ASCII//TRANSLIT 2>/dev/null || echo "$1")
    wanted=$(echo "$2" | tr 'A-Z' 'a-z' | iconv -f UTF-8 -t ASCII//TRANSLIT 2>/dev/null || echo "$2")
    grep -qiF -- "$wanted" <<<"$text"
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The window styles of the visible windows (tests/windows/window_styles.c),
# built for Windows here; look_at_box NAME BOX TITLE checks the frame of the
# box with its window id BOX and its title TITLE (tests/windows/look.py).
window_styles="$sandbox/window_styles.exe"
mingw_gcc=$(command -v x86_64-w64-mingw32-gcc-posix || command -v x86_64-w64-mingw32-gcc || true)
[ -n "$mingw_gcc" ] && "$mingw_gcc" -O2 -o "$window_styles" "$source_dir/tests/windows/window_styles.c" ||
    die "could not build tests/windows/window_styles.c for Windows"
look_at_box() {
    local name=$1 box=$2 title=$3 result
    guard
    "$wine" "$window_styles" >"$results/$name-styles.txt" 2>"$results/$name-styles.log" || true
    xprop -id "$box" WM_NORMAL_HINTS _MOTIF_WM_HINTS >"$results/$name-hints.txt" 2>&1 || true
    result=$(python3 "$source_dir/tests/windows/look.py" box "$results/$name-styles.txt" "$title" \
        "$results/$name-hints.txt" 2>&1) || true
    case "$result" in
    PASS*) pass "box \"$title\": a fixed dialog frame with a close box, a fixed size, centred" "${result#PASS }" ;;
    *) fail "box \"$title\": a fixed dialog frame with a close box, a fixed size, centred" "${result#FAIL }" ;;
    esac
}

# Starts a Windows program in the background in a folder; sets started_pid.
start_program() {
    local folder=$1 log=$2
    shift 2
    guard
    (cd "$folder" && exec "$wine" "$@") >"$log" 2>&1 &
    started_pid=$!
    background_pids+=("$started_pid")
}

# The data files as the checks expect them.
empty_table="$results/expected-empty-dane.dat"
: >"$empty_table"
for _ in $(seq 256); do printf '\r\n' >>"$empty_table"; done
polish_table="$results/expected-lodz-dane.dat"
: >"$polish_table"
for line in $(seq 256); do
    case $line in
    11) printf '\xA3\xF3\x64\x9F\r\n' >>"$polish_table" ;;
    12) printf '0123\r\n' >>"$polish_table" ;;
    *) printf '\r\n' >>"$polish_table" ;;
    esac
done

# --- The packages' files --------------------------------------------------------

say "--- the packages"
# The zip: the program's folder, and nothing else.
expected_zip="Programator/LICENSE.txt
Programator/Qt6Core.dll
Programator/Qt6Gui.dll
Programator/Qt6PrintSupport.dll
Programator/Qt6Widgets.dll
Programator/README.txt
Programator/libgcc_s_seh-1.dll
Programator/libstdc++-6.dll
Programator/libwinpthread-1.dll
Programator/licenses/GCC-runtime-exception-3.1.txt
Programator/licenses/LGPL-3.0.txt
Programator/licenses/Qt-third-party.txt
Programator/licenses/SOURCES.txt
Programator/licenses/gcc-mingw-w64-copyright.txt
Programator/licenses/mingw-w64-copyright.txt
Programator/licenses/programator-2.0-source.tar.gz
Programator/licenses/qt6-base-copyright.txt
Programator/licenses/winpthreads.txt
Programator/platforms/qwindows.dll
Programator/programator-cli.exe
Programator/programator.exe
Programator/styles/qwindowsvistastyle.dll"
zip_listing=$(zipinfo -1 "$zip_file" | grep -v '/$' | LC_ALL=C sort)
if [ "$zip_listing" = "$expected_zip" ]; then
    pass "zip holds programator.exe, the Qt and runtime DLLs, the plugins, README.txt and LICENSE.txt" \
        "$(stat -c %s "$zip_file") bytes, $(unzip -l "$zip_file" | tail -1 | awk '{print $1}') unpacked"
else
    fail "zip holds exactly the program's files" "$(echo "$zip_listing" | tr '\n' ' ')"
fi
unzip -p "$zip_file" Programator/README.txt >"$sandbox/README.txt"
if [ "$(grep -c $'\r$' "$sandbox/README.txt")" -eq "$(wc -l <"$sandbox/README.txt")" ] &&
    grep -q 'Programator elektronicznej' "$sandbox/README.txt"; then
    pass "README.txt has CR LF line ends" "$(wc -l <"$sandbox/README.txt") lines"
else
    fail "README.txt has CR LF line ends"
fi
# The licences: every shipped file is named in SOURCES.txt with its source,
# and the texts it names are there.
unzip -p "$zip_file" Programator/licenses/SOURCES.txt | tr -d '\r' >"$sandbox/SOURCES.txt"
sources_missing=()
while read -r place; do
    case "$place" in
    */ | *.txt | licenses/*) continue ;;
    esac
    grep -qxF "$place" "$sandbox/SOURCES.txt" || sources_missing+=("$place")
done < <(zipinfo -1 "$zip_file" | sed 's|^Programator/||')
for wanted in "Debian's source package qt6-base, version $(dpkg-query -W -f='${Version}' qt6-base-dev)" \
    "configure -prefix <build>/prefix -release" "GPL-3.0-or-later WITH GCC-exception-3.1" \
    "Debian's source package mingw-w64, version" "programator-2.0-source.tar.gz in this folder" \
    "LGPL-3.0-only"; do
    grep -qF "$wanted" "$sandbox/SOURCES.txt" || sources_missing+=("'$wanted'")
done
unzip -p "$zip_file" Programator/licenses/Qt-third-party.txt | tr -d '\r' >"$sandbox/third-party.txt"
for wanted in LibPNG "Data Compression Library (zlib)" "Freetype 2" HarfBuzz-NG PCRE2 \
    "Efficient Binary-Decimal and Decimal-Binary Conversion Routines for IEEE Doubles"; do
    grep -qxF "$wanted" "$sandbox/third-party.txt" || sources_missing+=("third party: $wanted")
done
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' <(unzip -p "$zip_file" Programator/licenses/GCC-runtime-exception-3.1.txt) ||
    sources_missing+=("the GCC Runtime Library Exception")
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' <(unzip -p "$zip_file" Programator/licenses/LGPL-3.0.txt) ||
    sources_missing+=("the LGPL text")
grep -q 'winpthreads' <(unzip -p "$zip_file" Programator/licenses/winpthreads.txt) ||
    sources_missing+=("the winpthreads notices")
unzip -p "$zip_file" Programator/licenses/programator-2.0-source.tar.gz | tar tz >"$sandbox/source-files.txt" 2>/dev/null || true
grep -qxF programator-2.0/app/main.cpp "$sandbox/source-files.txt" || sources_missing+=("the source archive")
if [ ${#sources_missing[@]} -eq 0 ]; then
    pass "licenses/: SOURCES.txt names every shipped file with its licence and source; LGPL, Qt's third-party notices, GCC exception, winpthreads, the program's source" \
        "$(grep -c . "$sandbox/SOURCES.txt") lines, $(wc -l <"$sandbox/source-files.txt") source files"
else
    fail "licenses/ with SOURCES.txt" "missing: ${sources_missing[*]}"
fi
unzip -p "$zip_file" Programator/programator.exe >"$sandbox/programator.exe"
resources=$(x86_64-w64-mingw32-windres -i "$sandbox/programator.exe" -O rc 2>/dev/null || true)
subsystem=$(x86_64-w64-mingw32-objdump -p "$sandbox/programator.exe" | sed -n 's/^Subsystem\s*//p')
resource_missing=()
grep -q 'Type: group icon' <<<"$resources" || resource_missing+=("icon")
grep -q 'FILEVERSION 2, 0, 0, 0' <<<"$resources" || resource_missing+=("FILEVERSION 2.0")
grep -qF 'VALUE "FileDescription", L"Programator elektronicznej ksi\x0105\x017cki telefonicznej"' \
    <<<"$resources" || resource_missing+=("FileDescription")
grep -qF 'VALUE "ProductVersion", "2.0"' <<<"$resources" || resource_missing+=("ProductVersion")
grep -q 'Type: 24' <<<"$resources" || resource_missing+=("manifest")
case "$subsystem" in *"(Windows GUI)"*) ;; *) resource_missing+=("GUI subsystem: $subsystem") ;; esac
if [ ${#resource_missing[@]} -eq 0 ]; then
    pass "programator.exe: window subsystem (no console), icon, version 2.0 with the Polish description, manifest"
else
    fail "programator.exe's resources" "missing: ${resource_missing[*]}"
fi

# --- Installer ---------------------------------------------------------------------

install_dir="$WINEPREFIX/drive_c/Program Files/Programator"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Programator'
wine_user=$(id -un)
documents="$WINEPREFIX/drive_c/users/$wine_user/Documents"
# The entry is in the Start menu of all users.
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$start_menu/Programator elektronicznej książki telefonicznej.lnk"

# Exports the uninstall key to a UTF-8 file; fails when there is no key.
export_key() {
    local out=$1
    rm -f "$sandbox/key.reg"
    guard
    "$wine" reg export "$uninstall_key" "$(windows_path "$sandbox/key.reg")" /y \
        >/dev/null 2>&1 || return 1
    [ -s "$sandbox/key.reg" ] || return 1
    iconv -f UTF-16LE -t UTF-8 "$sandbox/key.reg" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//' >"$out"
}

say "--- installer"
# The installer's pages, as a user clicks through them: the licence, the
# folder, the files, the finish page, whose "Uruchom program" starts the
# program through its Start-menu entry.
start_program "$sandbox" "$results/setup-pages.log" "$setup"
pages_ok=0
finish_text=""
if setup_window=$(wait_window 'Programator elektronicznej.*2\.0' 60); then
    sleep 2
    shot installer-1-licence
    licence_text=$(read_text installer-1-licence "$setup_window")
    keys_to "$setup_window" Return
    sleep 2
    shot installer-2-folder
    keys_to "$setup_window" Return
    # The files page goes on to the finish page by itself.
    sleep 8
    shot installer-3-finish
    finish_text=$(read_text installer-3-finish "$setup_window")
    keys_to "$setup_window" Return
    if text_has "$licence_text" "GNU GENERAL PUBLIC LICENSE" && text_has "$finish_text" "Uruchom program"; then
        pages_ok=1
    fi
    if started=$(wait_window 'Programator elektronicznej' 60 "$setup_window"); then
        shot installer-4-started
        if box=$(wait_window '^programator$' 20); then
            keys_to "$box" Return
            wait_gone "$box" 10 || true
        fi
        keys_to "$started" alt+F4
        wait_gone "$started" 15 || pages_ok=0
    else
        pages_ok=0
    fi
fi
if [ $pages_ok -eq 1 ]; then
    pass "installer's pages: the licence, the folder, the finish page with \"Uruchom program\", which starts the program" \
        "screenshots installer-*.png"
else
    fail "installer's pages" "finish page reads: $finish_text"
fi

guard
installed=1
"$wine" "$setup" /S >"$results/setup.log" 2>&1 || installed=0
expected_files=(programator.exe programator-cli.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll platforms/qwindows.dll
    styles/qwindowsvistastyle.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll
    README.txt LICENSE.txt uninstall.exe)
for file in GCC-runtime-exception-3.1.txt LGPL-3.0.txt Qt-third-party.txt SOURCES.txt \
    gcc-mingw-w64-copyright.txt mingw-w64-copyright.txt programator-2.0-source.tar.gz \
    qt6-base-copyright.txt winpthreads.txt; do
    expected_files+=("licenses/$file")
done
missing=()
for file in "${expected_files[@]}"; do
    [ -f "$install_dir/$file" ] || missing+=("$file")
done
if [ $installed -eq 1 ] && [ ${#missing[@]} -eq 0 ]; then
    pass "installer /S installs into Program Files\\Programator" "$(find "$install_dir" -type f | wc -l) files"
else
    fail "installer /S installs into Program Files\\Programator" "status $installed, missing: ${missing[*]}"
fi
(cd "$install_dir" 2>/dev/null && find . -type f | sort) >"$results/installed-files.txt" || true

# programator-cli.exe beside it: a console program that answers in Polish.
guard
cli_status=0
cli_help=$(cd "$results" && timeout 60 "$wine" "$install_dir/programator-cli.exe" --help \
    2>"$results/cli-help.log" | tr -d '\r') || cli_status=$?
cli_subsystem=$(x86_64-w64-mingw32-objdump -p "$install_dir/programator-cli.exe" 2>/dev/null |
    sed -n 's/^Subsystem\s*//p')
if [ $cli_status -eq 0 ] && grep -qF 'Użycie: programator-cli POLECENIE' <<<"$cli_help" &&
    [[ "$cli_subsystem" == *"(Windows CUI)"* ]]; then
    pass "programator-cli.exe: a console program beside programator.exe, --help in Polish"
else
    fail "programator-cli.exe" "status $cli_status, subsystem $cli_subsystem"
fi

if [ -f "$shortcut" ]; then
    # The working folder is one of the link's UTF-16 strings.
    strings -e l "$shortcut" >"$results/shortcut-strings.txt"
    if grep -qxF '%USERPROFILE%\Documents' "$results/shortcut-strings.txt" &&
        grep -qF 'C:\Program Files\Programator\programator.exe' "$results/shortcut-strings.txt"; then
        pass "Start-menu entry of all users exists, runs programator.exe in %USERPROFILE%\\Documents"
    else
        fail "Start-menu entry of all users exists, runs programator.exe in %USERPROFILE%\\Documents" \
            "strings: $(tr '\n' '|' <"$results/shortcut-strings.txt")"
    fi
else
    fail "Start-menu entry exists" "no $shortcut; links: $(find "$WINEPREFIX/drive_c/users" -name '*.lnk' | tr '\n' ' ')"
fi

if export_key "$results/uninstall-key.txt"; then
    key_missing=()
    for value in '"DisplayName"="Programator elektronicznej książki telefonicznej"' \
        '"DisplayVersion"="2.0"' '"Publisher"="Programator developers"' \
        '"UninstallString"="\"C:\\Program Files\\Programator\\uninstall.exe\""' \
        '"DisplayIcon"="C:\\Program Files\\Programator\\programator.exe,0"'; do
        grep -qxF "$value" "$results/uninstall-key.txt" || key_missing+=("$value")
    done
    if [ ${#key_missing[@]} -eq 0 ]; then
        pass "list of installed programs: Uninstall\\Programator with name, version 2.0, publisher, uninstaller, icon"
    else
        fail "list of installed programs: Uninstall\\Programator" "missing ${key_missing[*]}"
    fi
else
    fail "list of installed programs: Uninstall\\Programator" "no key $uninstall_key"
fi

# Installed once more over the installed copy: still one Start-menu entry
# and one entry in the list of installed programs.
guard
"$wine" "$setup" /S >"$results/setup-again.log" 2>&1 || true
entries=$(find "$WINEPREFIX/drive_c" -name 'Programator elektronicznej*.lnk' | wc -l)
keys=$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | grep -c 'DisplayName.*Programator elektronicznej' || true)
if [ "$entries" -eq 1 ] && [ "$keys" -eq 1 ]; then
    pass "installed again over itself: one Start-menu entry, one entry in the list of programs"
else
    fail "installed again over itself" "$entries Start-menu entries, $keys uninstall keys"
fi

# While the program runs, the installer and the uninstaller (made to wait
# for its end with _?=) refuse with exit code 2 and leave the files alone.
start_program "$install_dir" "$results/running-copy.log" "C:\\Program Files\\Programator\\programator.exe"
running_ok=0
if running=$(wait_window 'Programator elektronicznej' 60); then
    guard
    setup_status=0
    "$wine" "$setup" /S >"$results/setup-while-running.log" 2>&1 || setup_status=$?
    # _?= must stand unquoted at the end of the command line, which a batch
    # file keeps as it is written.
    printf '%s\r\n' '@"C:\Program Files\Programator\uninstall.exe" /S _?=C:\Program Files\Programator' \
        'exit /b %errorlevel%' >"$sandbox/uninstall-wait.bat"
    uninstall_status=0
    "$wine" cmd /c "$(windows_path "$sandbox/uninstall-wait.bat")" \
        >"$results/uninstall-while-running.log" 2>&1 || uninstall_status=$?
    if [ "$setup_status" -eq 2 ] && [ "$uninstall_status" -eq 2 ] && [ -f "$install_dir/Qt6Core.dll" ] &&
        grep -qxF "$running" <<<"$(windows_named 'Programator elektronicznej')"; then
        running_ok=1
    fi
    if box=$(wait_window '^programator$' 20); then
        keys_to "$box" Return
        wait_gone "$box" 10 || true
    fi
    keys_to "$running" alt+F4
    wait_gone "$running" 15 || running_ok=0
fi
if [ $running_ok -eq 1 ]; then
    pass "installer and uninstaller refuse while the program runs" "exit codes $setup_status and $uninstall_status"
else
    fail "installer and uninstaller refuse while the program runs" \
        "exit codes ${setup_status:-none} and ${uninstall_status:-none}"
fi

# The Start-menu entry, as the shell starts it: the program comes up in
# Documents, which holds no dane.dat yet, and Alt+Z saves the table there.
rm -f "$documents/dane.dat"
start_program "$sandbox" "$results/shortcut-run.log" start /unix "$shortcut"
shortcut_ok=0
if main=$(wait_window 'Programator elektronicznej' 60); then
    if box=$(wait_window '^programator$' 20); then
        keys_to "$box" Return
        wait_gone "$box" 10 || true
    fi
    keys_to "$main" alt+z
    if box=$(wait_window '^Information$' 20); then
        keys_to "$box" Return
        wait_gone "$box" 10 || true
    fi
    if cmp -s "$documents/dane.dat" "$empty_table"; then
        shortcut_ok=1
    fi
    keys_to "$main" alt+F4
    wait_gone "$main" 15 || true
fi
if [ $shortcut_ok -eq 1 ]; then
    pass "Start-menu entry starts the program in Documents" "dane.dat saved there"
else
    fail "Start-menu entry starts the program in Documents" \
        "$(ls -l "$documents" 2>&1 | tr '\n' ' ')"
fi
guard
"$wine" "$install_dir/uninstall.exe" /S >"$results/uninstall.log" 2>&1 || true
# The uninstaller runs from a copy of itself in the temporary folder and
# removes the program while the first one has already ended.
for _ in $(seq 150); do
    [ -e "$install_dir" ] || break
    sleep 0.2
done
left=()
[ ! -e "$install_dir" ] || left+=("$(cd "$install_dir" && find . | tr '\n' ' ')")
[ ! -e "$shortcut" ] || left+=("the Start-menu entry")
if export_key "$sandbox/key-after.txt"; then left+=("the key $uninstall_key"); fi
if [ ${#left[@]} -eq 0 ]; then
    pass "uninstaller /S removes files, Start-menu entry and Uninstall key"
else
    fail "uninstaller /S removes everything" "left: ${left[*]}"
fi
if cmp -s "$documents/dane.dat" "$empty_table"; then
    pass "uninstaller keeps dane.dat in Documents"
else
    fail "uninstaller keeps dane.dat in Documents"
fi

# --- The portable zip: first start -------------------------------------------------

say "--- the program from the zip"
portable="$sandbox/portable"
mkdir -p "$portable"
unzip -q "$zip_file" -d "$portable"
exe="$portable/Programator/programator.exe"
run1="$sandbox/run1"
mkdir -p "$run1"

start_program "$run1" "$results/program-1.log" "$exe"
first_pid=$started_pid
main=""
if main=$(wait_window 'Programator elektronicznej' 60); then
    pass "window comes up" "\"$(xdotool getwindowname "$main")\""
else
    fail "window comes up" "no window named 'Programator elektronicznej' within 60 s"
fi
if box=$(wait_window '^programator$' 20); then
    sleep 0.5
    shot 01-file-not-found
    text=$(read_text 01-file-not-found "$box")
    if text_has "$text" "File not found."; then
        pass "box \"File not found.\" titled \"programator\"" "read: $text"
    else
        fail "box \"File not found.\" titled \"programator\"" "read: $text"
    fi
    look_at_box 01-file-not-found "$box" programator
    keys_to "$box" Return
    if wait_gone "$box" 10; then
        # No second box follows.
        sleep 1.5
        others=$(windows_named '^programator$' | wc -l)
        if [ "$others" -eq 0 ]; then
            pass "Enter closes it, and no other box follows"
        else
            shot 01-second-box
            fail "Enter closes it, and no other box follows" "$others more boxes"
        fi
        # The grid with the empty table, nothing over it.
        shot 01-window
        read -r client_x client_y _ _ < <(window_area "$main")
        result=$(python3 "$source_dir/tests/windows/look.py" cells "$shots/01-window.png" \
            "$client_x" "$client_y" 2>&1) || true
        case "$result" in
        PASS*) pass "grid: fixed cells in the button colour, with grid lines, texts whole" "${result#PASS }" ;;
        *) fail "grid: fixed cells in the button colour, with grid lines, texts whole" "${result#FAIL }" ;;
        esac
    else
        fail "Enter closes the box"
    fi
else
    shot 01-no-box
    fail "one box \"File not found.\" titled \"programator\"" "no window titled programator"
fi
[ -n "$main" ] || {
    summary
    exit 1
}

# --- Save: Alt+Z -----------------------------------------------------------------

keys_to "$main" alt+z
if box=$(wait_window '^Information$' 20); then
    sleep 0.5
    shot 02-saved
    look_at_box 02-saved "$box" Information
    text=$(read_text 02-saved "$box")
    if text_has "$text" "Dane zosta" && text_has "$text" "w pliku dane.dat"; then
        pass "box \"Information\": Dane zostały zapamiętane w pliku dane.dat" "read: $text"
    else
        fail "box \"Information\": Dane zostały zapamiętane w pliku dane.dat" "read: $text"
    fi
    keys_to "$box" Return
    wait_gone "$box" 10 || fail "Enter closes the box \"Information\""
else
    shot 02-no-box
    fail "box \"Information\" after Alt+Z"
fi
if cmp "$run1/dane.dat" "$empty_table" >"$results/cmp-empty.txt" 2>&1; then
    pass "Alt+Z saves dane.dat: 512 bytes of CR LF" "$(stat -c %s "$run1/dane.dat") bytes"
else
    fail "Alt+Z saves dane.dat: 512 bytes of CR LF" "$(cat "$results/cmp-empty.txt")"
fi

# --- Polish letters through the editor ----------------------------------------------

# From the grid, Tab goes to Edit1, Edit2 and Edit3 in turn; Enter stores.
keys_to "$main" Tab
xdotool type --delay 120 "5"
xdotool key Tab
xdotool type --delay 200 "Łódź"
xdotool key Tab
xdotool type --delay 120 "0123"
sleep 0.3
shot 03-editor-typed
xdotool key Return
sleep 0.8
keys_to "$main" alt+z
if box=$(wait_window '^Information$' 20); then
    keys_to "$box" Return
    wait_gone "$box" 10 || true
fi
sleep 0.3
shot 04-lodz-stored
if cmp "$run1/dane.dat" "$polish_table" >"$results/cmp-lodz.txt" 2>&1; then
    pass "typed Łódź stored as Windows-1250" "line 11 $(sed -n 11p "$run1/dane.dat" | tr -d '\r\n' | od -An -tx1 | tr -s ' '), line 12 $(sed -n 12p "$run1/dane.dat" | tr -d '\r')"
else
    fail "typed Łódź stored as Windows-1250" \
        "line 11 $(sed -n 11p "$run1/dane.dat" | od -An -tx1 | tr -s ' '), line 12 $(sed -n 12p "$run1/dane.dat" | od -An -c | tr -s ' ')"
fi

# --- The run: Alt+P ------------------------------------------------------------------

expected_stream="$results/expected-stream.bin"
"$host/programator_record_stream" "$run1/dane.dat" "$expected_stream" ||
    fail "the Linux build makes the record stream of dane.dat"
# Two records by hand from the record's layout: 16 bytes of description
# padded with blanks, 16 digit values padded with 0xFF, the position.
record_of() { dd if="$1" bs=33 skip="$2" count=1 2>/dev/null | od -An -tx1 | tr -d ' \n'; }
repeat() { printf "$1%.0s" $(seq "$2"); }
if [ "$(stat -c %s "$expected_stream" 2>/dev/null)" = 4224 ] &&
    [ "$(record_of "$expected_stream" 0)" = "$(repeat 20 16)$(repeat ff 16)00" ] &&
    [ "$(record_of "$expected_stream" 5)" = "a3f3649f$(repeat 20 12)00010203$(repeat ff 12)05" ]; then
    pass "expected stream: 4224 bytes, records 0 and 5 as laid out"
else
    fail "expected stream: 4224 bytes, records 0 and 5 as laid out" \
        "record 5: $(record_of "$expected_stream" 5)"
fi

received="$results/received.bin"
times="$results/received-times.txt"
# The port side gets settings the device must not have; the run must set its own.
stty -F "$com1" 9600 -cstopb parenb cs7 crtscts ixon 2>/dev/null || true
stty -F "$com1" -a >"$results/stty-port-before.txt" 2>&1 || true
"$host/programator_line_reader" "$com1_far" "$received" "$times" 4224 90 \
    >"$sandbox/reader.out" 2>"$results/reader.log" &
reader_pid=$!
background_pids+=("$reader_pid")
for _ in $(seq 50); do
    grep -q ready "$sandbox/reader.out" 2>/dev/null && break
    sleep 0.1
done

say "--- the run on COM1 (about 64 s)"
guard
keys_to "$main" alt+p
run_started=$SECONDS
# The run starts, then the table is saved, with its box.
if box=$(wait_window '^Information$' 20); then
    keys_to "$box" Return
    wait_gone "$box" 10 || true
    pass "Alt+P starts the run and saves, with the box \"Information\""
else
    shot 05-no-box
    fail "Alt+P starts the run and saves, with the box \"Information\""
fi
# A few records in: the line's settings.
for _ in $(seq 100); do
    [ "$(stat -c %s "$received" 2>/dev/null || echo 0)" -ge 99 ] && break
    sleep 0.1
done
stty -F "$com1" -a >"$results/stty-port-during.txt" 2>&1 || true
stty -F "$com1_far" -a >"$results/stty-far-end-during.txt" 2>&1 || true
shot 05-running
line_settings=$(head -1 "$results/stty-port-during.txt")
line_flags=$(tr '\n' ' ' <"$results/stty-port-during.txt")
line_missing=()
for want in 'speed 4800 baud' ' cs8 ' ' cstopb ' ' -parenb ' ' -crtscts ' ' -ixon ' ' -ixoff '; do
    grep -qF -- "$want" <<<" $line_flags " || line_missing+=("$want")
done
if [ ${#line_missing[@]} -eq 0 ]; then
    pass "COM1 set to 4800 baud 8N2, no flow control" \
        "$line_settings cs8 cstopb -parenb (before: $(head -1 "$results/stty-port-before.txt"))"
else
    fail "COM1 set to 4800 baud 8N2, no flow control" "missing${line_missing[*]}; $line_flags"
fi

reader_status=0
wait "$reader_pid" || reader_status=$?
# The end text comes once the port has sent the last record.
sleep 1.5
shot 07-run-finished
received_size=$(stat -c %s "$received" 2>/dev/null || echo 0)
if [ $reader_status -eq 0 ] && cmp "$received" "$expected_stream" >"$results/cmp-stream.txt" 2>&1; then
    pass "Alt+P sends the Linux build's 4224-byte stream of dane.dat" \
        "$received_size bytes, $((SECONDS - run_started)) s"
else
    fail "Alt+P sends the Linux build's 4224-byte stream of dane.dat" \
        "$received_size bytes, reader status $reader_status; $(cat "$results/cmp-stream.txt" 2>/dev/null)"
fi
text=$(read_text 07-run-finished "$main" 500 420 290 70)
if text_has "$text" "Koniec zapisywania pami"; then
    pass "the window shows \"Koniec zapisywania pamięci\" at the end" "read: $text"
else
    fail "the window shows \"Koniec zapisywania pamięci\" at the end" "read: $text"
fi
if cmp -s "$run1/dane.dat" "$polish_table"; then
    pass "the run's save keeps dane.dat"
else
    fail "the run's save keeps dane.dat"
fi

# The pace: when each record began to arrive, against the first record and
# 500 ms a record.
awk -v records=128 -v size=33 '
    { at[NR] = $1; from[NR] = $2; len[NR] = $3; n = NR }
    END {
        p = 0
        for (i = 1; i <= n && p < records; i++)
            while (p < records && p * size >= from[i] && p * size < from[i] + len[i]) {
                start[p] = at[i]; p++
            }
        if (p < records) { print "only " p " records"; exit 1 }
        for (p = 0; p < records; p++) {
            offset[p] = (start[p] - start[0] - p * 500000000) / 1e6
            printf "%d %.3f\n", p, offset[p] > "/dev/stderr"
            sorted[p] = offset[p]
        }
        for (i = 1; i < records; i++) {
            v = sorted[i]; j = i - 1
            while (j >= 0 && sorted[j] > v) { sorted[j + 1] = sorted[j]; j-- }
            sorted[j + 1] = v
        }
        median = (sorted[records / 2 - 1] + sorted[records / 2]) / 2
        worst = 0; at_worst = 0
        for (p = 0; p < records; p++) {
            a = offset[p] < 0 ? -offset[p] : offset[p]
            if (a > worst) { worst = a; at_worst = p }
        }
        printf "median %+.3f ms, worst %+.3f ms (record %d), last record %.3f s after the first\n",
            median, offset[at_worst], at_worst, (start[records - 1] - start[0]) / 1e9
        if (worst > 250) exit 2
    }' "$times" >"$results/pace.txt" 2>"$results/pace-per-record.txt" && pace_status=0 || pace_status=$?
if [ $pace_status -eq 0 ]; then
    pass "one record every 500 ms (arrival against the first record + p x 500 ms)" \
        "$(cat "$results/pace.txt")"
else
    fail "one record every 500 ms (each within 250 ms of its time)" "$(cat "$results/pace.txt")"
fi

# --- A port that cannot be opened ----------------------------------------------------

# Clicks a control of a window at its place in the window (x y).
click_in() {
    local id=$1 x y w h
    read -r x y w h < <(window_area "$id")
    timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    xdotool mousemove "$((x + $2))" "$((y + $3))" click 1
    sleep 0.3
}
# The radio buttons COM1 to COM3 of the window, at their places in it.
choose_port() {
    click_in "$1" 585 "$((344 + 24 * ($2 - 1) + 8))"
}

say "--- COM3, where there is no port"
choose_port "$main" 3
shot 08-com3-chosen
guard
keys_to "$main" alt+p
if box=$(wait_window '^Error$' 20); then
    sleep 0.5
    shot 08-com3-error
    text=$(read_text 08-com3-error "$box")
    if text_has "$text" "nazwa portu" && text_has "$text" "otwarty przez inny program"; then
        pass "a port that cannot be opened: box \"Error\" Niewłaściwa nazwa portu / lub port jest już otwarty przez inny program" "read: $text"
    else
        fail "a port that cannot be opened: box \"Error\" with the port text" "read: $text"
    fi
    keys_to "$box" Return
    wait_gone "$box" 10 || true
else
    shot 08-com3-no-box
    fail "a port that cannot be opened: box \"Error\"" "no window titled Error within 20 s"
fi
# Then the table is saved, as with every Programowanie.
if box=$(wait_window '^Information$' 20); then
    keys_to "$box" Return
    wait_gone "$box" 10 || true
fi

# --- A second copy on a port the first one holds ---------------------------------

# The first copy runs on COM2 (nobody reads it: a few records go out); a
# second copy, started meanwhile, asks for COM2 as well. On Windows the port
# driver refuses a second open. Wine does not (its opens of serial devices
# take no notice of the share mode): there the port's claim, a named mutex
# that the first copy holds with the port, refuses it.
say "--- a second copy on COM2 while the first one runs on it"
choose_port "$main" 2
guard
keys_to "$main" alt+p
if box=$(wait_window '^Information$' 20); then
    keys_to "$box" Return
    wait_gone "$box" 10 || true
fi
run2="$sandbox/run2"
mkdir -p "$run2"
cp "$run1/dane.dat" "$run2/dane.dat"
mains_before=$(windows_named 'Programator elektronicznej')
start_program "$run2" "$results/program-2.log" "$exe"
second_pid=$started_pid
if second=$(wait_window 'Programator elektronicznej' 60 "$mains_before"); then
    sleep 1
    choose_port "$second" 2
    guard
    keys_to "$second" alt+p
    if box=$(wait_window '^Error$' 10); then
        sleep 0.5
        shot 09-second-copy-error
        text=$(read_text 09-second-copy-error "$box")
        if text_has "$text" "nazwa portu" && text_has "$text" "otwarty przez inny program"; then
            pass "second copy on a held port: box \"Error\"" "read: $text"
        else
            fail "second copy on a held port: box \"Error\" with the port text" "read: $text"
        fi
        keys_to "$box" Return
        wait_gone "$box" 10 || true
    else
        sleep 1
        shot 09-second-copy-runs
        text=$(read_text 09-second-copy-runs "$second" 500 420 290 70)
        fail "second copy on a held port: box \"Error\"" "no box (read: $text)"
    fi
    if box=$(wait_window '^Information$' 10); then
        keys_to "$box" Return
        wait_gone "$box" 10 || true
    fi
    keys_to "$second" alt+F4
    wait_gone "$second" 15 || kill "$second_pid" 2>/dev/null || true
else
    fail "second copy: its window comes up"
fi

keys_to "$main" alt+F4
wait_gone "$main" 15 || kill "$first_pid" 2>/dev/null || true

# --- COM10 through the port chooser ------------------------------------------------

say "--- COM10, chosen in the port chooser by keys"
run3="$sandbox/run3"
mkdir -p "$run3"
cp "$run1/dane.dat" "$run3/dane.dat"
received10="$results/received-com10.bin"
"$host/programator_line_reader" "$com10_far" "$received10" "$results/received-com10-times.txt" \
    330 90 >"$sandbox/reader10.out" 2>"$results/reader10.log" &
reader10_pid=$!
background_pids+=("$reader10_pid")
for _ in $(seq 50); do
    grep -q ready "$sandbox/reader10.out" 2>/dev/null && break
    sleep 0.1
done
mains_before=$(windows_named 'Programator elektronicznej')
start_program "$run3" "$results/program-3.log" "$exe"
third_pid=$started_pid
if third=$(wait_window 'Programator elektronicznej' 60 "$mains_before"); then
    sleep 1
    # The grid has the focus; seven Tabs reach COM1, the checked port, and
    # Down goes on to COM2, COM3 and the fourth choice, which opens the chooser.
    keys_to "$third" Tab Tab Tab Tab Tab Tab Tab Down Down Down
    if chooser=$(wait_window '^Wybór portu$' 20); then
        sleep 0.5
        shot 10-port-chooser
        text=$(read_text 10-port-chooser "$chooser")
        if text_has "$text" "COM10"; then
            pass "the port chooser lists COM10" "read: $text"
        else
            fail "the port chooser lists COM10" "read: $text"
        fi
        keys_to "$chooser" ctrl+a C O M 1 0 Return
        wait_gone "$chooser" 10 || fail "the port chooser takes COM10" "it stays open"
        sleep 0.5
        shot 10-com10-chosen
        text=$(read_text 10-com10-chosen "$third" 680 330 90 30)
        if text_has "$text" "COM10"; then
            pass "the fourth choice shows COM10" "read: $text"
        else
            fail "the fourth choice shows COM10" "read: $text"
        fi
        guard
        keys_to "$third" alt+p
        if box=$(wait_window '^Information$' 20); then
            keys_to "$box" Return
            wait_gone "$box" 10 || true
        fi
        wait "$reader10_pid" 2>/dev/null || true
        expected10=$(head -c 330 "$expected_stream" | od -An -tx1 | tr -d ' \n')
        got10=$(od -An -tx1 "$received10" 2>/dev/null | tr -d ' \n')
        if [ -n "$got10" ] && [ "$got10" = "$expected10" ]; then
            pass "the run on COM10 sends the records into it" "the first 10 records, byte for byte"
        else
            shot 10-com10-run
            fail "the run on COM10 sends the records into it" \
                "received $(stat -c %s "$received10" 2>/dev/null || echo 0) of 330 bytes"
        fi
    else
        shot 10-no-chooser
        fail "the fourth choice opens the port chooser" "no window titled Wybór portu within 20 s"
    fi
    kill "$third_pid" 2>/dev/null || true
    wait_gone "$third" 15 || true
else
    fail "third copy: its window comes up"
fi

summary
[ ${#failed[@]} -eq 0 ]
