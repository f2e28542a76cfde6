# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Chroots of a Debian release made with mmdebstrap from Debian's archive, and
# commands run in them; sourced by the scripts that need another release than
# this machine's (scripts/other-release-check.sh, scripts/build-qt-windows.sh,
# scripts/build-windows.sh):
#
#   source scripts/debian-chroot.sh
#   reason=$(debian_chroot_unusable) && skip "$reason"
#   debian_chroot_lock ROOT                      (ROOT for this script alone)
#   debian_chroot_make ROOT RELEASE LOG || ...   (a bare release, made once)
#   debian_chroot_run ROOT [--bind[-read-only] FOLDER]... -- COMMAND [ARGUMENT...]
#
# A chroot is made once with g++, cmake, git and ca-certificates: a folder
# named ROOT-new until mmdebstrap has finished, so that a broken run leaves
# nothing that looks made. It is kept for later runs.
#
# A command runs in it with a /dev of its own (null, zero, full, random,
# urandom, tty, a fresh devpts with its ptmx for pseudo terminals, and shm)
# and no /sys: no serial device of the machine is there to open. It runs in a
# mount and PID namespace of its own, so that its mounts and processes end
# with it, with a clean environment (HOME=/root, LANG=C.UTF-8, CI as here);
# each --bind FOLDER of this machine is in the chroot at the same path
# (--bind-read-only FOLDER too, where nothing can write to it).
# stdout and stderr are the command's alone, and so is the status.

debian_chroot_mirror=http://deb.debian.org/debian
debian_chroot_security_mirror=http://deb.debian.org/debian-security

# Prints why no chroot can be made or run here and succeeds; fails where one can.
debian_chroot_unusable() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "chroot and the chroot's mounts need root"
    elif ! command -v mmdebstrap >/dev/null; then
        echo "mmdebstrap is not installed"
    elif ! command -v mount >/dev/null; then
        echo "mount is not installed"
    elif ! unshare --mount --pid --fork true 2>/dev/null; then
        echo "no mount and PID namespace of our own here"
    else
        return 1
    fi
}

# Holds the chroot ROOT for this script until it ends: two runs at once (two
# clones' checks, say) would install packages into one chroot side by side
# and take each other's work folders away. A second run waits for the first.
debian_chroot_lock() {
    local lock=$1.lock
    mkdir -p "$(dirname "$lock")"
    exec {debian_chroot_lock_fd}>"$lock"
    if ! flock -n "$debian_chroot_lock_fd"; then
        echo "waiting for another run that uses the chroot $1" >&2
        flock "$debian_chroot_lock_fd"
    fi
}

# Makes ROOT a bare RELEASE unless it is one already; mmdebstrap's output goes
# to LOG. Fails (with the log's end on stderr) where the archive cannot be had.
debian_chroot_make() {
    local root=$1 release=$2 log=$3
    if [ -x "$root/usr/bin/g++" ] && [ -x "$root/usr/bin/cmake" ]; then
        return 0
    fi
    rm -rf "$root" "$root-new"
    mkdir -p "$root-new"
    if ! mmdebstrap --variant=apt --include=g++,cmake,git,ca-certificates \
        "$release" "$root-new" \
        "deb $debian_chroot_mirror $release main" \
        "deb $debian_chroot_mirror $release-updates main" \
        "deb $debian_chroot_security_mirror $release-security main" >"$log" 2>&1; then
        tail -5 "$log" >&2
        rm -rf "$root-new"
        return 1
    fi
    mv "$root-new" "$root"
}

debian_chroot_run() {
    local root=$1
    shift
    local binds=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        case "$1" in
        --bind | --bind-read-only)
            binds+=("${1#--bind}" "$(realpath "$2")")
            shift 2
            ;;
        *)
            echo "debian_chroot_run: unknown argument: $1" >&2
            return 2
            ;;
        esac
    done
    shift
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # shellcheck disable=SC2016 # expanded in the namespace's shell
    unshare --mount --pid --fork --propagation private bash -euo pipefail -c '
        root=$1 count=$2
        shift 2
        # The chroot'"'"'s root a mount point of its own, so that the tests can
        # make its mounts private in namespaces of their own.
        mount --bind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
        mknod -m 666 "$root/dev/null" c 1 3
        mknod -m 666 "$root/dev/zero" c 1 5
        mknod -m 666 "$root/dev/full" c 1 7
        mknod -m 666 "$root/dev/random" c 1 8
        mknod -m 666 "$root/dev/urandom" c 1 9
        mknod -m 666 "$root/dev/tty" c 5 0
        mkdir "$root/dev/pts" "$root/dev/shm"
        mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$root/dev/pts"
        ln -s pts/ptmx "$root/dev/ptmx"
        mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
        ln -s /proc/self/fd "$root/dev/fd"
        mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
        while [ "$count" -gt 0 ]; do
            mkdir -p "$root$2"
            mount --bind "$2" "$root$2"
            [ -z "$1" ] || mount -o remount,bind,ro "$root$2"
            shift 2
            count=$((count - 2))
        done
        exec chroot "$root" /usr/bin/env -i HOME=/root USER=root LANG=C.UTF-8 \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            CI="${CI:-}" "$@"
    ' _ "$root" "${#binds[@]}" "${binds[@]}" "$@"
}

# The Windows package is built with Debian 13's Qt (a long-term release that
# Debian keeps patched) and that Qt's own moc, uic and rcc. Where this
# machine is Debian 12, whose Qt is 6.4, the Windows build runs in a Debian 13
# chroot of its own, CACHE_ROOT/chroot-trixie-windows, kept apart from the
# other-release check's so that each holds only what its own job installs.
debian_chroot_windows_build_needed() {
    [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = bookworm ]
}

# Runs COMMAND in that chroot, with SOURCE_DIR, CACHE_ROOT and the git
# folder that SOURCE_DIR belongs to (read-only) at the same paths as here and PROGRAMATOR_QT_CACHE set to
# CACHE_ROOT. Fails with a line on stderr where no chroot can be had here.
debian_chroot_windows_run() {
    local cache_root=$1 source_dir=$2 root reason git_dir binds
    shift 2
    root=$cache_root/chroot-trixie-windows
    if reason=$(debian_chroot_unusable); then
        echo "the Windows build needs a Debian 13 chroot on Debian 12, and $reason" >&2
        return 1
    fi
    debian_chroot_lock "$root"
    if [ ! -x "$root/usr/bin/g++" ] || [ ! -x "$root/usr/bin/cmake" ]; then
        echo "making a Debian 13 chroot for the Windows build in $root (log: $root.log)" >&2
        if ! debian_chroot_make "$root" trixie "$root.log"; then
            echo "mmdebstrap could not make the chroot from $debian_chroot_mirror (log: $root.log)" >&2
            return 1
        fi
    fi
    binds=(--bind "$source_dir" --bind "$cache_root")
    git_dir=$(git -C "$source_dir" rev-parse --path-format=absolute --git-common-dir 2>/dev/null) &&
        case "$git_dir" in
        "$source_dir"/*) ;;
        *) binds+=(--bind-read-only "$git_dir") ;;
        esac
    debian_chroot_run "$root" "${binds[@]}" -- PROGRAMATOR_QT_CACHE="$cache_root" "$@"
}
