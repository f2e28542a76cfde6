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

# shellcheck source=scripts/debian-chroot.sh
source "$source_dir/scripts/debian-chroot.sh"
if reason=$(debian_chroot_unusable); then
    skip "$reason"
fi

cache=${PROGRAMATOR_CACHE:-$HOME/.cache/programator}
root=$cache/chroot-$release
mkdir -p "$cache"
started=$SECONDS

debian_chroot_lock "$root"

# The bare release, made once.
if [ ! -x "$root/usr/bin/g++" ] || [ ! -x "$root/usr/bin/cmake" ]; then
    log=$cache/chroot-$release.log
    echo "other-release check: making a Debian $version chroot in $root (log: $log)"
    debian_chroot_make "$root" "$release" "$log" ||
        skip "mmdebstrap could not make the chroot from $debian_chroot_mirror (log: $log)"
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
debian_chroot_run "$root" -- WORK="$work" bash -c "$inside"
# The package of that release, beside this release's.
packages=$source_dir/build-deb-$release
rm -rf "$packages"
mkdir -p "$packages"
cp "$root$work"/deb/*.deb "$root$work"/deb/*.changes "$root$work"/deb/*.buildinfo "$packages/"
echo "other-release check on Debian $version ($release) passed in $((SECONDS - started)) s;" \
    "its package is in $packages"
