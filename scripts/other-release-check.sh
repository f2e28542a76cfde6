#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program, runs its native tests and builds and lintian-checks the
# Debian package on the other Debian release than this machine's (Debian 13
# on Debian 12, Debian 12 on Debian 13), in a chroot made with mmdebstrap
# from Debian's archive. The chroot starts as a bare release with only g++
# and cmake; scripts/install-deps.sh installs the rest in it, as it would on
# a fresh machine. It is kept between runs, unchanged but for its package
# updates, in ~/.cache/programator/chroot-<release> (PROGRAMATOR_CACHE sets
# another folder); the copy of the source and the build are made anew each
# run and removed at the end. The package built there lands in
# build-deb-<release>/ of the clone.
#
# The chroot has a /dev of its own (null, zero, full, random, urandom, tty,
# a fresh devpts with its ptmx for the pseudo terminals of the tests, and
# shm) and no /sys: no serial device of the machine is there to open. It runs
# in a mount and PID namespace of its own, so that its mounts and processes
# end with it.
#
# Where this is no Debian 12 or 13, or mmdebstrap, chroot or the mounts
# cannot run here (not root, no namespaces, no archive), it prints one line
# that says why and exits 0.
#
#   bash scripts/other-release-check.sh [release]    (default: the other one)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mirror=http://deb.debian.org/debian
security_mirror=http://deb.debian.org/debian-security

this_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "${1:-$this_release}" in
    bookworm) release=${1:-trixie} ;;
    trixie) release=${1:-bookworm} ;;
    *)
        echo "other-release check skipped: this is no Debian 12 or 13 (${this_release:-unknown release})"
        exit 0
        ;;
esac
case "$release" in
    bookworm) version=12 ;;
    trixie) version=13 ;;
    *)
        echo "other-release check: no such release here: $release (bookworm or trixie)" >&2
        exit 2
        ;;
esac
skip() {
    echo "other-release check on Debian $version ($release) skipped: $*"
    exit 0
}

[ "$(id -u)" -eq 0 ] || skip "chroot and the chroot's mounts need root"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed"
command -v mount >/dev/null || skip "mount is not installed"
unshare --mount --pid --fork true 2>/dev/null || skip "no mount and PID namespace of our own here"

cache=${PROGRAMATOR_CACHE:-$HOME/.cache/programator}
root=$cache/chroot-$release
mkdir -p "$cache"
started=$SECONDS

# The bare release, made once: a folder named ...-new until mmdebstrap has
# finished, so that a broken run leaves nothing that looks made.
if [ ! -x "$root/usr/bin/g++" ] || [ ! -x "$root/usr/bin/cmake" ]; then
    rm -rf "$root" "$root-new"
    mkdir -p "$root-new"
    log=$cache/chroot-$release.log
    echo "other-release check: making a Debian $version chroot in $root (log: $log)"
    if ! mmdebstrap --variant=apt --include=g++,cmake,git,ca-certificates \
        "$release" "$root-new" \
        "deb $mirror $release main" \
        "deb $mirror $release-updates main" \
        "deb $security_mirror $release-security main" >"$log" 2>&1; then
        tail -5 "$log" >&2
        rm -rf "$root-new"
        skip "mmdebstrap could not make the chroot from $mirror (log: $log)"
    fi
    mv "$root-new" "$root"
fi
chroot "$root" /bin/true 2>/dev/null || skip "chroot cannot run here"

# The source as git has it (the files git tracks or would track, as they
# are), without this clone's build folders.
work=/root/programator-check
rm -rf "${root:?}$work"
mkdir -p "$root$work/programator"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c '[ ! -e "$1" ] || printf "%s\0" "$1"' _ {} |
    tar -c --null -T - -f -) | tar -x -C "$root$work/programator"
cp /etc/resolv.conf "$root/etc/resolv.conf"
trap 'rm -rf "${root:?}$work"' EXIT

# In the chroot: the packages (only the native tests' and the package's,
# not the Windows build's), the build, the tests and the package.
inside=$(
    cat <<'EOF'
set -euo pipefail
cd "$WORK/programator"
log=/var/log/programator-install-deps.log
echo "installing the packages in the chroot (log: $log in the chroot)"
if ! bash scripts/install-deps.sh --test-native >"$log" 2>&1; then
    tail -20 "$log" >&2
    exit 1
fi
cmake -S . -B "$WORK/build" -DPROGRAMATOR_BUILD_TESTS=ON
cmake --build "$WORK/build" -j "$(nproc)"
ctest --test-dir "$WORK/build" --output-on-failure -j "$(nproc)"
bash scripts/package-deb.sh "$WORK/deb"
EOF
)
# shellcheck disable=SC2016 # expanded in the namespace's shell
unshare --mount --pid --fork --propagation private bash -euo pipefail -c '
    root=$1 work=$2 inside=$3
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
    exec chroot "$root" /usr/bin/env -i HOME=/root USER=root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        WORK="$work" CI="${CI:-}" bash -c "$inside"
' _ "$root" "$work" "$inside"
# The package of that release, beside this release's.
packages=$source_dir/build-deb-$release
rm -rf "$packages"
mkdir -p "$packages"
cp "$root$work"/deb/*.deb "$root$work"/deb/*.changes "$root$work"/deb/*.buildinfo "$packages/"
echo "other-release check on Debian $version ($release) passed in $((SECONDS - started)) s;" \
    "its package is in $packages"
