#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a fresh wine prefix whose serial ports are pseudo
# terminals, so that no Windows program started under it can reach a real
# serial device of this machine:
#
#   bash scripts/wine-sandbox.sh COMMAND [ARGUMENT...]
#
# The command runs in a private mount namespace (unshare -m; for a user
# other than root, in a user namespace of its own as well) where every /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* is /dev/null, bind
# mounted over the device; the script refuses to go on unless /dev/ttyS0 is
# then /dev/null. The prefix is made inside that namespace (wineboot itself
# links COM1 to /dev/ttyS0), in a temporary folder that is removed
# afterwards. Its COM1, COM2 and COM3 are then pseudo terminals made by socat,
# named in the prefix's registry (HKLM\Software\Wine\Ports), which wine's
# mount manager reads whenever it starts, and linked in dosdevices/ before any
# other Windows program runs:
#
#   COM1  its far end is kept in a file: every byte written to COM1 lands
#         there, for the tests to read (not named com1.*: for Windows that
#         name would be the port itself)
#   COM2  a line whose far end nobody reads: it fills up and stays full
#   COM3  the same
#   COM10 like COM1, its far end kept in a file of its own: a port with a
#         number of two digits, which Windows opens only as \\.\COM10
#
# The command gets these in its environment:
#
#   WINEPREFIX, WINEDEBUG=-all, WINE (the wine64 loader to run programs with)
#   PROGRAMATOR_WINE_COM1, _COM2, _COM3, _COM10
#                                         Linux paths of the ports' port sides
#   PROGRAMATOR_WINE_COM1_RECEIVED        Linux path of COM1's far-end file
#   PROGRAMATOR_WINE_COM10_RECEIVED       and of COM10's
#   PROGRAMATOR_WINE_PORTS_OK             a command that checks the ports are
#                                         still the pseudo terminals
#
# One wineserver serves the whole command (persistent, so wine starts only
# once); it, socat and the prefix go when the command ends. Making the prefix
# takes about 7 s and 700 MB.
set -euo pipefail

say() { echo "wine-sandbox: $*" >&2; }
die() {
    say "$*"
    exit 1
}

[ $# -gt 0 ] || die "usage: wine-sandbox.sh COMMAND [ARGUMENT...]"

wine_dir=/usr/lib/wine
wine=$wine_dir/wine64
wineserver=$wine_dir/wineserver
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
    die "wine64 is not installed ($wine)"
fi
command -v socat >/dev/null || die "socat is not installed"

# --- A mount namespace of our own, serial devices masked ------------------

if [ "${PROGRAMATOR_WINE_SANDBOX:-}" != "inside" ]; then
    export PROGRAMATOR_WINE_SANDBOX=inside
    PROGRAMATOR_WINE_SANDBOX_OUTER=$(readlink /proc/self/ns/mnt)
    export PROGRAMATOR_WINE_SANDBOX_OUTER
    if [ "$(id -u)" -eq 0 ]; then
        exec unshare --mount --propagation private bash "${BASH_SOURCE[0]}" "$@"
    fi
    # An ordinary user gets the mount namespace with a user namespace of its
    # own, as its root there.
    exec unshare --user --map-root-user --mount --propagation private \
        bash "${BASH_SOURCE[0]}" "$@"
fi

inner=$(readlink /proc/self/ns/mnt)
if [ -z "$inner" ] || [ "$inner" = "${PROGRAMATOR_WINE_SANDBOX_OUTER:-}" ]; then
    die "not in a mount namespace of its own; refusing to run wine"
fi

null_device=$(stat -L -c '%t:%T' /dev/null)
shopt -s nullglob
for device in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM*; do
    mount --bind /dev/null "$device" || die "cannot mask $device"
done
for device in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM*; do
    [ "$(stat -L -c '%t:%T' "$device")" = "$null_device" ] || die "$device is still a device"
done
shopt -u nullglob
if [ -e /dev/ttyS0 ]; then
    if [ ! -c /dev/ttyS0 ] || [ "$(stat -L -c '%t:%T' /dev/ttyS0)" != "$null_device" ]; then
        die "/dev/ttyS0 is not /dev/null in this namespace; refusing to run wine"
    fi
fi

# --- The prefix and its ports ----------------------------------------------

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/programator-wine.XXXXXX")
socat_pids=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    set +e
    if [ -d "$sandbox/prefix" ]; then
        WINEPREFIX="$sandbox/prefix" "$wineserver" -k 2>/dev/null
        WINEPREFIX="$sandbox/prefix" "$wineserver" -w 2>/dev/null
    fi
    for pid in "${socat_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${socat_pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$sandbox"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export WINEPREFIX="$sandbox/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts for a prefix that needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINE="$wine"

say "making a wine prefix in $WINEPREFIX"
# Without 32-bit wine, wineboot complains about syswow64\rundll32.exe; that
# is harmless here.
"$wine" wineboot -i >"$sandbox/wineboot.log" 2>&1 || {
    cat "$sandbox/wineboot.log" >&2
    die "wineboot failed"
}
"$wineserver" -w

lines="$sandbox/lines"
mkdir -p "$lines"
: >"$lines/received-on-line-1.bin"
: >"$lines/received-on-line-10.bin"
# COM1 and COM10: whatever is written to the port lands in the far-end file.
for n in 1 10; do
    socat -u "pty,raw,echo=0,link=$lines/com$n" "OPEN:$lines/received-on-line-$n.bin,append" &
    socat_pids+=($!)
done
for n in 2 3; do
    socat "pty,raw,echo=0,link=$lines/com$n" "pty,raw,echo=0,link=$lines/com$n-line" &
    socat_pids+=($!)
done
for n in 1 2 3 10; do
    for _ in $(seq 100); do
        [ -L "$lines/com$n" ] && break
        sleep 0.05
    done
    [ -c "$lines/com$n" ] || die "socat made no pseudo terminal for COM$n"
done

# Each port is the pseudo terminal that socat made for it.
ports_ok() {
    local n target
    for n in 1 2 3 10; do
        target=$(readlink -f "$WINEPREFIX/dosdevices/com$n") || return 1
        case "$target" in
        /dev/pts/*) ;;
        *) return 1 ;;
        esac
        [ "$target" = "$(readlink -f "$lines/com$n")" ] || return 1
    done
}
link_ports() {
    local n
    for n in 1 2 3 10; do
        ln -sfn "$(readlink -f "$lines/com$n")" "$WINEPREFIX/dosdevices/com$n"
    done
}

# The mount manager links the ports anew from the registry (and from the
# machine's own serial devices) whenever wine starts, so the ports are named
# in the registry; until then they are linked by hand, before even the
# registry import runs.
link_ports
{
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    for n in 1 2 3 10; do
        printf '"COM%s"="%s"\r\n' "$n" "$(readlink -f "$lines/com$n")"
    done
} >"$lines/ports.reg"
ports_ok || die "the ports could not be linked to pseudo terminals"
"$wineserver" -p
"$wine" reg import "Z:${lines//\//\\}\\ports.reg" >/dev/null 2>&1 ||
    die "could not name the ports in the prefix's registry"
# A new wine session, so that the mount manager reads the registry now.
"$wineserver" -k
"$wineserver" -w
"$wineserver" -p
"$wine" cmd /c exit >/dev/null 2>&1 || true
ports_ok || die "wine did not keep COM1 to COM3 and COM10 on the pseudo terminals"

export PROGRAMATOR_WINE_COM1="$lines/com1"
export PROGRAMATOR_WINE_COM2="$lines/com2"
export PROGRAMATOR_WINE_COM3="$lines/com3"
export PROGRAMATOR_WINE_COM10="$lines/com10"
export PROGRAMATOR_WINE_COM1_RECEIVED="$lines/received-on-line-1.bin"
export PROGRAMATOR_WINE_COM10_RECEIVED="$lines/received-on-line-10.bin"
ports_check="$sandbox/ports-ok"
{
    echo '#!/usr/bin/env bash'
    declare -f ports_ok
    echo "WINEPREFIX='$WINEPREFIX' lines='$lines' ports_ok"
} >"$ports_check"
chmod +x "$ports_check"
export PROGRAMATOR_WINE_PORTS_OK="$ports_check"

say "COM1 to COM3 and COM10 are $(readlink -f "$lines/com1"), $(readlink -f "$lines/com2"), $(readlink -f "$lines/com3"), $(readlink -f "$lines/com10")"
status=0
"$@" || status=$?
exit "$status"
