#!/usr/bin/env bash
# A fresh machine of another Debian release, in a root of its own:
#
#   tests/debian/debian_leg.sh VERSION SUITE FOLDER
#
# FOLDER/root is that release as mmdebstrap makes it, with the three packages
# the README's install command names (g++, cmake, make), from the archive,
# updates and security archive this machine's apt reaches Debian through
# (tools/debian-archive). It is kept between runs, and so holds what
# earlier runs installed; one made from another recipe, made more than a
# week ago, or never finished (it is made beside, in root.new, and renamed
# when whole) is made afresh. In a clean clone of HEAD inside it, as a new
# user would: `make run` gives the complete run byte for byte; the install
# step installs what the legs run there lack (a failed install has the next
# run start over); then every leg whose tools or packages are not Debian
# 12's passes, two at a time as under `make check`: the Release build with
# that release's GCC and its tests, each architecture's cross build, unit
# tests and package (no kernel booted), the reproducible releases, the
# release's own toolchains, the Debian source package (in this machine's
# Debian 12 root, shared), the analysers, the Windows leg, the fuzzers, the
# sanitized build, the pages, the fresh clone, the build flags, the package
# and the signing; last, every leg's packages of the install step resolve
# there, all at once (`apt-get install -s`; each leg alone when that fails,
# to name it). The root is entered with chroot in a mount namespace of its
# own, bind-mounted onto itself so that the legs' own namespaces work inside
# it, and nothing stays mounted; this machine's own apt and dpkg are never
# touched. Making and entering a root takes root.
set -uo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: making and entering a Debian root needs root"
  exit 0
fi
[ $# -eq 3 ] || { echo "usage: tests/debian/debian_leg.sh VERSION SUITE FOLDER" >&2; exit 2; }
version="$1" suite="$2"
mkdir -p "$3"
folder="$(cd "$3" && pwd)"
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
needs_private_mounts "Debian $version"

rootfs="$folder/root"
# The release's archive, its updates and its security archive, at the
# addresses this machine's apt reaches Debian through; the root's apt keeps
# them, so that the legs run there find them too.
archive="$("$root/tools/debian-archive" archive)" || exit 1
security="$("$root/tools/debian-archive" security)" || exit 1
sources="deb $archive $suite main
deb $archive $suite-updates main
deb $security $suite-security main"
include="g++,cmake,make"
recipe="suite $suite
$sources
variant apt
include $include
architecture $(dpkg --print-architecture)
$(mmdebstrap --version)"
stamp="$rootfs/.velmorick-recipe"
jobs="${JOBS:-2}"

# One run at a time on a folder.
exec 8>"$folder.lock"
flock 8

# Removes a root; --one-file-system keeps away from anything mounted in it.
remove() { [ ! -e "$1" ] || rm -rf --one-file-system "$1"; }

make_root() {
  remove "$folder/root.new"
  remove "$rootfs"
  # mmdebstrap's own mounts go with its namespace, however it ends.
  with_standard_fds_only unshare --mount --propagation private \
    mmdebstrap --mode=root --variant=apt --skip=cleanup/apt/lists --include="$include" \
    "$suite" "$folder/root.new" - <<<"$sources" >"$folder/mmdebstrap.log" 2>&1 ||
    { tail -n 20 "$folder/mmdebstrap.log"; return 1; }
  printf '%s\n' "$recipe" >"$folder/root.new/.velmorick-recipe" &&
    mv "$folder/root.new" "$rootfs"
}

# The Debian 12 root of check-debian-source is this machine's: the same
# archive and Build-Depends make the same root, whichever release's
# mmdebstrap makes it, so the check in the root takes this machine's (or
# makes it for both; tests/release/check_debian_source.sh makes one at a
# time).
debian_12_root="${VELMORICK_DEBIAN_ROOT_CACHE:-/var/cache/velmorick/debian-root}"
mkdir -p "$debian_12_root"

# Runs a command in the clone inside the root, with a user's plain
# environment: /dev, /proc, /sys and a fresh /tmp are mounted for it alone,
# and the Debian 12 root's folder.
in_root() {
  cp /etc/resolv.conf "$rootfs/etc/resolv.conf"
  mkdir -p "$rootfs/var/cache/velmorick/debian-root"
  unshare --mount --propagation private --pid --fork sh -c '
    r="$1" shared="$2"; shift 2
    mount --bind "$r" "$r" && mount --make-private "$r" &&
      mount --rbind /dev "$r/dev" && mount -t proc proc "$r/proc" &&
      mount -t sysfs sysfs "$r/sys" && mount -t tmpfs tmpfs "$r/tmp" &&
      mount --bind "$shared" "$r/var/cache/velmorick/debian-root" || exit 99
    exec chroot "$r" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root \
      LANG=C.UTF-8 JOBS="$0" sh -c "cd /work/velmorick && exec \"\$@\"" sh "$@"' \
    "$jobs" "$rootfs" "$debian_12_root" "$@"
}

# The step, then how long it took.
timed() {
  local started=$SECONDS
  check "$@"
  echo "  ($((SECONDS - started)) s)"
}

whole_root() {
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ] && [ -n "$(find "$stamp" -mtime -7)" ]
}
if whole_root; then
  echo "ok: the Debian $version root of $(date -u -r "$stamp" +%F) is kept"
else
  timed "a Debian $version ($suite) root made afresh" make_root
  whole_root || { tally "Debian $version"; exit 1; }
fi

remove "$rootfs/work"
mkdir "$rootfs/work"
git clone -q "$root" "$rootfs/work/velmorick"

release_found() {
  in_root tools/install-packages --list build >"$tmp/list" &&
    grep -qx "# Debian GNU/Linux $version ($suite)" "$tmp/list" || { cat "$tmp/list"; return 1; }
}
check "the install step finds Debian $version ($suite)" release_found

cp "$tmp/complete.out" "$tmp/make_run.out"
cp "$tmp/complete.in" "$tmp/make_run.in"
{ echo "Building build/release/src/velmorick"; cat "$tmp/complete.err"; } >"$tmp/make_run.err"
timed "make run: the complete run byte for byte" \
  gives_run make_run 0 in_root make run

# The legs run here install what they lack, into the root. A failed install
# leaves it as no new machine is: the next run starts over. The
# architectures' legs bring their cross compilers and qemu-user, not the
# full-system emulators of the kernel legs, which do not run here.
installs() {
  in_root sh -c 'tools/install-packages build tests sanitize analysis fuzz windows docs package release fresh qemu \
    $(tools/architectures names cross) \
    $(tools/toolchains names own here | sed -E "s/([^ ]+)/toolchain-\1/g")' || { rm -f "$stamp"; return 1; }
}
timed "the install step of the legs run here" installs

# Every leg of `make check` but this one, since each one's tools or
# packages are this release's own: each in its own make (its output whole
# when it ends, its verdict in build/legs), two at a time and in the order
# of make check. The architectures' legs build, test and package each
# architecture with this release's cross compilers, qemu-user and lintian,
# and boot no kernel (KERNEL_ARCHES=): a guest's kernel and busybox are the
# packages of its row's suite whichever release runs the leg.
declare -A what=(
  [release]="the checked Release build and its tests, with its GCC"
  [arches]="each architecture's cross build, its unit tests where its row has them, and its package"
  [reproducible]="two releases, the same bytes, and their files checked"
  [toolchains]="each toolchain of Debian $version's own"
  [debian-source]="the Debian source package in a clean Debian 12 root"
  [analysis]="clang-format, clang-tidy and cppcheck"
  [windows]="MinGW-w64's build, its tests under Wine, and the zip"
  [fuzz]="the fuzz targets, built by its Clang"
  [sanitize]="the sanitized build and its tests"
  [docs]="the pages against the program and the tree"
  [fresh]="a new user's first command in a clean clone"
  [build-flags]="the build flags of a plain configure and of dpkg-buildflags"
  [package]="cmake --install and the Debian package"
  [signing]="the signed sums"
)
# The legs are make check's own, in its order (the Makefile's check-legs
# lines), but this one.
read -r -a legs_here <<<"$(sed -n 's/^check-legs: //p' "$root/Makefile" | tr ' ' '\n' |
  sed -n 's/^leg-//p' | grep -vx "debian-$version" | paste -sd ' ')"
started=$SECONDS
in_root make --no-print-directory -O -j 2 KERNEL_ARCHES= "${legs_here[@]/#/leg-}"
echo "the legs run in the Debian $version root took $((SECONDS - started)) s"
passed_here() {  # the leg: its verdict
  local verdict
  verdict="$(cat "$rootfs/work/velmorick/build/legs/$1" 2>/dev/null)" || verdict="did not end"
  echo "$verdict"
  case "$verdict" in passed*) ;; *) return 1 ;; esac
}
for leg in "${legs_here[@]}"; do
  check "make check-$leg${what[$leg]:+: ${what[$leg]}}" passed_here "$leg"
done

# Every leg of the install step, as apt would install it here: all of them
# at once, as CI installs them, and, if that fails, each leg alone, to name
# the legs that fail.
simulated() {
  in_root sh -c '
    tools/install-packages --list >/tmp/legs || { cat /tmp/legs; exit 1; }
    apt-get install -s -q $(sed -n "s/^[^#][^:]*://p" /tmp/legs) >/tmp/apt.out 2>&1 && exit 0
    grep "^E:" /tmp/apt.out
    sed -n "s/^\([^#][^:]*\):/\1/p" /tmp/legs | while read -r leg packages; do
      apt-get install -s -q $packages >/tmp/apt.out 2>&1 ||
        echo "leg $leg: $(grep "^E:" /tmp/apt.out | paste -sd " ")"
    done
    exit 1'
}
timed "every leg's packages resolve on Debian $version" simulated

remove "$rootfs/work"
tally "Debian $version"
