#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one way to run wine here: a command, with a fresh wine prefix whose
# serial ports are the pseudo terminals of a port plan, so that no Windows
# program started under it can reach a real serial device of this machine,
# and with a home of its own, so that nothing lands in the user's:
#
#   bash scripts/wine-sandbox.sh [--comN=PLAN]... [--wine] [--] COMMAND [ARGUMENT...]
#
# The port plan names, for COM1 to COM256, what each port of the prefix is:
#
#   --comN=pty-pair   a pair of pseudo terminals: COMN is one end, and the far
#                     end, where the device would be, is left to the command
#                     (nobody reading it, a line that fills up and stays full)
#   --comN=capture    a pseudo terminal whose far end is copied into a file:
#                     every byte written to COMN lands there
#   --comN=none       a name where there is nothing: COMN cannot be opened
#
# A port not in the plan does not exist in the prefix. With --wine, COMMAND
# is a Windows program and runs with wine (the cross build's tests run so).
#
# The command runs in a private mount namespace (unshare -m; for a user other
# than root in a user namespace of its own as well) where every /dev/ttyS*,
# /dev/ttyUSB* and /dev/ttyACM* is /dev/null, bind mounted over the device;
# the script refuses to go on unless they are. The prefix is made inside that
# namespace, in a temporary folder removed afterwards. The ports are linked in
# its dosdevices/ before any Windows program runs and named in its registry
# (HKLM\Software\Wine\Ports), which wine's mount manager reads when its
# session starts; the COM names that the mount manager gives the masked
# devices are removed. Wine's menu builder is off, and HOME and the XDG
# folders lead into the sandbox, so wine writes no menu entries, icons or
# user folders outside it (the prefix's Documents is the sandbox's).
#
# The command gets in its environment:
#
#   WINEPREFIX, WINEDEBUG=-all, WINEDLLOVERRIDES, WINE (the wine64 loader),
#   HOME (the sandbox's), XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME
#   PROGRAMATOR_WINE_COMN           Linux path of COMN (all plans)
#   PROGRAMATOR_WINE_COMN_FAR       Linux path of its far end (pty-pair)
#   PROGRAMATOR_WINE_COMN_RECEIVED  Linux path of the file it fills (capture)
#   PROGRAMATOR_WINE_PORTS_OK       a command that checks that every COM name
#                                   is still as planned and every serial
#                                   device still masked: run it before every
#                                   Windows program
#
# One wineserver serves the whole command (persistent, so that wine's session
# starts once and its mount manager does not link the ports anew); it, socat
# and the prefix go when the command ends, and the command's status is the
# script's. Making the prefix takes about 10 s and 700 MB.
set -euo pipefail

say() { echo "wine-sandbox: $*" >&2; }
die() {
    say "$*"
    exit 1
}
# What the sandbox needs and this machine lacks: status 77, which CTest
# counts as skipped.
cannot() {
    say "$*"
    exit 77
}
usage() {
    sed -n '2,/^set -euo/{/^set -euo/d;/^# SPDX/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}" >&2
    exit 2
}

# --- The command line ----------------------------------------------------------

original_arguments=("$@")
declare -A plan=()
run_with_wine=0
while [ $# -gt 0 ]; do
    case "$1" in
    --com[0-9]*=*)
        number=${1#--com}
        number=${number%%=*}
        kind=${1#*=}
        [[ "$number" =~ ^[1-9][0-9]*$ ]] && [ "$number" -le 256 ] ||
            die "no such port: COM$number (COM1 to COM256)"
        case "$kind" in
        pty-pair | capture | none) plan[$number]=$kind ;;
        *) die "unknown plan for COM$number: $kind (pty-pair, capture or none)" ;;
        esac
        shift
        ;;
    --wine)
        run_with_wine=1
        shift
        ;;
    --help | -h) usage ;;
    --)
        shift
        break
        ;;
    -*) die "unknown option: $1" ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || usage

wine_dir=/usr/lib/wine
wine=$wine_dir/wine64
wineserver=$wine_dir/wineserver
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
    cannot "wine64 is not installed ($wine)"
fi
command -v socat >/dev/null || cannot "socat is not installed"

# --- A mount namespace of our own, serial devices masked ------------------

if [ "${PROGRAMATOR_WINE_SANDBOX:-}" != "inside" ]; then
    export PROGRAMATOR_WINE_SANDBOX=inside
    PROGRAMATOR_WINE_SANDBOX_OUTER=$(readlink /proc/self/ns/mnt)
    export PROGRAMATOR_WINE_SANDBOX_OUTER
    if [ "$(id -u)" -eq 0 ]; then
        namespace=(unshare --mount --propagation private)
    else
        # An ordinary user gets the mount namespace with a user namespace of
        # its own, as its root there.
        namespace=(unshare --user --map-root-user --mount --propagation private)
    fi
    "${namespace[@]}" true 2>/dev/null || cannot "no mount namespace of our own can be made here"
    exec "${namespace[@]}" bash "${BASH_SOURCE[0]}" "${original_arguments[@]}"
fi
# Commands started by the command are outside no more.
unset PROGRAMATOR_WINE_SANDBOX

inner=$(readlink /proc/self/ns/mnt)
if [ -z "$inner" ] || [ "$inner" = "${PROGRAMATOR_WINE_SANDBOX_OUTER:-}" ]; then
    die "not in a mount namespace of its own; refusing to run wine"
fi

null_device=$(stat -L -c '%t:%T' /dev/null)
shopt -s nullglob
serial_devices=(/dev/ttyS* /dev/ttyUSB* /dev/ttyACM*)
shopt -u nullglob
for device in "${serial_devices[@]}"; do
    mount --bind /dev/null "$device" || die "cannot mask $device"
done
for device in "${serial_devices[@]}"; do
    [ "$(stat -L -c '%t:%T' "$device")" = "$null_device" ] || die "$device is still a device"
done

# --- The sandbox's folders ------------------------------------------------------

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
# No Mono or Gecko installer prompts for a prefix that needs neither, and no
# menu builder: it would write menu entries and icons into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINE="$wine"
export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
unset XDG_DATA_DIRS XDG_CONFIG_DIRS XDG_DESKTOP_DIR XDG_DOCUMENTS_DIR
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

say "making a wine prefix in $WINEPREFIX"
# No display yet: wineboot makes the prefix without one. Without 32-bit wine
# it complains about syswow64\rundll32.exe; that is harmless.
# Seen once among fifteen sandboxes started at the same moment: wineboot
# ending at once, with nothing said. A prefix begun anew then comes up.
for attempt in 1 2 3; do
    status=0
    DISPLAY='' "$wine" wineboot -i >"$sandbox/wineboot.log" 2>&1 || status=$?
    "$wineserver" -w || true
    [ $status -ne 0 ] || break
    cat "$sandbox/wineboot.log" >&2
    [ $attempt -lt 3 ] || die "wineboot failed (status $status)"
    say "wineboot failed (status $status); making the prefix anew"
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    sleep 1
done

# --- The ports --------------------------------------------------------------------

lines="$sandbox/lines"
mkdir -p "$lines"
# One line a port: number, plan, the Linux path COMN leads to.
plan_file="$sandbox/ports.plan"
: >"$plan_file"
for n in "${!plan[@]}"; do
    case "${plan[$n]}" in
    capture)
        : >"$lines/received-on-line-$n.bin"
        socat -u "pty,raw,echo=0,link=$lines/com$n" "OPEN:$lines/received-on-line-$n.bin,append" &
        socat_pids+=($!)
        ;;
    pty-pair)
        socat "pty,raw,echo=0,link=$lines/com$n" "pty,raw,echo=0,link=$lines/com$n-far" &
        socat_pids+=($!)
        ;;
    esac
done
for n in "${!plan[@]}"; do
    if [ "${plan[$n]}" = none ]; then
        echo "$n none $lines/com$n-no-port-here" >>"$plan_file"
        continue
    fi
    for _ in $(seq 100); do
        [ -c "$lines/com$n" ] && { [ "${plan[$n]}" != pty-pair ] || [ -c "$lines/com$n-far" ]; } && break
        sleep 0.05
    done
    [ -c "$lines/com$n" ] || die "socat made no pseudo terminal for COM$n"
    echo "$n ${plan[$n]} $(readlink -f "$lines/com$n")" >>"$plan_file"
done
printf '%s\n' "${serial_devices[@]}" >"$sandbox/masked-devices"

# Every serial device is still /dev/null, no COM name leads to one, and each
# planned port leads where the plan says: a pseudo terminal, or a name where
# nothing is.
ports_ok() {
    local device link target n kind path
    while read -r device; do
        [ -z "$device" ] || [ "$(stat -L -c '%t:%T' "$device")" = "$null_device" ] || {
            echo "wine-sandbox: $device is no longer /dev/null" >&2
            return 1
        }
    done <"$sandbox/masked-devices"
    for link in "$WINEPREFIX"/dosdevices/com*; do
        [ -L "$link" ] || continue
        target="$(readlink "$link") $(readlink -f "$link")"
        case "$target" in
        *ttyS* | *ttyUSB* | *ttyACM*)
            echo "wine-sandbox: $(basename "$link") leads to a serial device: $target" >&2
            return 1
            ;;
        esac
    done
    while read -r n kind path; do
        target=$(readlink -f "$WINEPREFIX/dosdevices/com$n") || return 1
        [ "$target" = "$path" ] || {
            echo "wine-sandbox: com$n leads to $target, not $path" >&2
            return 1
        }
        case "$kind" in
        none) [ ! -e "$path" ] || return 1 ;;
        *) case "$path" in /dev/pts/*) ;; *) return 1 ;; esac ;;
        esac
    done <"$plan_file"
}
link_ports() {
    local link n kind path
    for link in "$WINEPREFIX"/dosdevices/com*; do
        [ -L "$link" ] && rm -f "$link"
    done
    while read -r n kind path; do
        ln -sfn "$path" "$WINEPREFIX/dosdevices/com$n"
    done <"$plan_file"
}
# The COM names that the mount manager gave the masked serial devices.
unlink_masked() {
    local link
    for link in "$WINEPREFIX"/dosdevices/com*; do
        case "$(readlink "$link")" in
        /dev/ttyS* | /dev/ttyUSB* | /dev/ttyACM*)
            say "removing $(basename "$link") -> $(readlink "$link"), a masked device"
            rm -f "$link"
            ;;
        esac
    done
}
shopt -s nullglob

# Linked by hand before even the registry import runs; named in the registry
# for the mount manager, which links the ports anew when wine's session starts.
link_ports
ports_ok || die "the ports could not be linked as planned"
{
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    while read -r n kind path; do
        printf '"COM%s"="%s"\r\n' "$n" "$path"
    done <"$plan_file"
} >"$lines/ports.reg"
"$wineserver" -p
"$wine" reg import "Z:${lines//\//\\}\\ports.reg" >/dev/null 2>&1 ||
    die "could not name the ports in the prefix's registry"
# A new wine session, kept up until the end, so that the mount manager reads
# the registry now and only now.
"$wineserver" -k
"$wineserver" -w
link_ports
"$wineserver" -p
"$wine" cmd /c exit >/dev/null 2>&1 || true
unlink_masked
ports_ok || die "wine did not keep the ports as planned"

ports_check="$sandbox/ports-ok"
{
    echo '#!/usr/bin/env bash'
    echo 'shopt -s nullglob'
    declare -f ports_ok
    printf 'WINEPREFIX=%q sandbox=%q plan_file=%q null_device=%q ports_ok\n' \
        "$WINEPREFIX" "$sandbox" "$plan_file" "$null_device"
} >"$ports_check"
chmod +x "$ports_check"
export PROGRAMATOR_WINE_PORTS_OK="$ports_check"

summary=()
while read -r n kind path; do
    export "PROGRAMATOR_WINE_COM$n=$lines/com$n"
    case "$kind" in
    pty-pair) export "PROGRAMATOR_WINE_COM${n}_FAR=$lines/com$n-far" ;;
    capture) export "PROGRAMATOR_WINE_COM${n}_RECEIVED=$lines/received-on-line-$n.bin" ;;
    none) export "PROGRAMATOR_WINE_COM$n=$path" ;;
    esac
    summary+=("COM$n $kind $path")
done < <(sort -n "$plan_file")
shopt -u nullglob
say "ports: ${summary[*]:-none}"

status=0
if [ $run_with_wine -eq 1 ]; then
    "$wine" "$@" || status=$?
else
    "$@" || status=$?
fi
exit "$status"
