#!/usr/bin/env bash
# The Debian source package, built as a Debian builder builds it: in a
# clean Debian 12 root that holds only build-essential and the package's
# Build-Depends (made with mmdebstrap from Debian 12's archive, whatever
# release this machine runs, kept in /var/cache/velmorick/debian-root/ for a
# week under a name that changes with the archive and the Build-Depends),
# offline, from the unpacked source tarball.
#   - dpkg-buildpackage makes the source package, the .deb, the .buildinfo
#     and the .changes, its tests run (GoogleTest from Debian's package);
#   - with the nocheck profile and without googletest, the .deb is built
#     again, no test is built or run, and it is the same .deb;
#   - lintian (pedantic, info tags too) has nothing to say of the .changes,
#     the source package or the .deb, beyond their overrides;
#   - autopkgtest (debian/tests, its chroot server, offline) passes against
#     the .deb installed in a fresh copy of the same root.
# This machine's apt and dpkg are not touched. A root whose making stopped
# half-way is never used: it is made under another name and renamed when
# whole.
#   tests/release/check_debian_source.sh
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
jobs="${JOBS:-$(nproc)}"
for tool in mmdebstrap lintian autopkgtest dpkg-source unshare mount; do
  command -v "$tool" >/dev/null || {
    echo "check-debian-source needs $tool (tools/install-packages release)" >&2
    exit 1
  }
done
suite=bookworm
version="$(sed -n -E 's/^project.velmorick VERSION ([^ ]+) .*/\1/p' "$root/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"

# The root: build-essential (mmdebstrap's buildd variant) and Build-Depends,
# installed by apt as a builder's tools install them.
build_depends="$(sed -n '/^Build-Depends:/,/^[^ ]/p' "$root/debian/control" | sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' |
  tr '\n' ' ' | sed -E 's/ +/ /g; s/^ //; s/ $//')"

# Debian 12's archive, whatever release this machine runs, and its security
# archive: at the addresses this machine's apt reaches Debian through
# (tools/debian-archive).
mirror="$("$root/tools/debian-archive" archive)" || exit 1
security="$("$root/tools/debian-archive" security)" || exit 1
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
sources="Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: $keyring

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: $keyring"
# Kept outside the clone, as apt keeps its cache, so that a fresh clone on
# the same machine finds it; made again after a week, as the archive moves.
cache="${VELMORICK_DEBIAN_ROOT_CACHE:-/var/cache/velmorick/debian-root}"
# Named after what it is made from: the archive and the Build-Depends.
root_tar="$cache/$suite-$arch-$(printf '%s\n%s\n' "$sources" "$build_depends" | sha256sum | cut -c 1-16).tar"
# One making at a time: the Debian 13 leg's check, in its root, shares this
# folder (tests/debian/debian_leg.sh), and a second making waits for the
# first and finds its root.
make_root() {
  mkdir -p "$cache"
  (flock 7 && make_root_alone) 7>"$cache/.lock"
}
make_root_alone() {
  # What a stopped making left, and roots of other Build-Depends.
  rm -rf --one-file-system "$cache"/*.part
  [ -f "$root_tar" ] && [ -n "$(find "$root_tar" -mtime -7)" ] && return 0
  rm -rf --one-file-system "$cache"/*.tar
  printf '%s\n' "$sources" >"$cache/sources"
  with_standard_fds_only mmdebstrap --mode=root --format=tar --variant=buildd --aptopt='Acquire::Retries "3"' \
    --customize-hook="chroot \"\$1\" apt-get satisfy -y --no-install-recommends '$build_depends'" \
    "$suite" "$root_tar.part" - <"$cache/sources" >"$cache/mmdebstrap.log" 2>&1 ||
    { tail -n 20 "$cache/mmdebstrap.log"; return 1; }
  mv "$root_tar.part" "$root_tar"
}
check "a clean $suite root with build-essential and the Build-Depends ($build_depends), from $mirror" make_root

# Runs a command as root inside the unpacked root, with no network: its
# own mount namespace, /proc and /dev.
chroot_dir="$tmp/root"
in_root() {
  unshare --mount --pid --fork --net --uts sh -c '
    set -e
    mount -t proc proc "$0/proc"
    mount --rbind /dev "$0/dev"
    exec chroot "$0" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"' "$chroot_dir" "$@"
}
unpack_root() {
  mkdir "$chroot_dir" && tar -xf "$root_tar" -C "$chroot_dir" &&
    "$root/packaging/source-tarball" "$version" "$chroot_dir/build" >/dev/null &&
    tar -xzf "$chroot_dir/build/velmorick-$version.tar.gz" -C "$chroot_dir/build"
}
check "the root unpacked, the source tarball unpacked in it" unpack_root

full_build() {
  in_root sh -c "cd /build/velmorick-$version && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -us -uc" \
    >"$tmp/build.log" 2>&1 || { tail -n 40 "$tmp/build.log"; return 1; }
  grep -E '^100% tests passed' "$tmp/build.log"
}
check "dpkg-buildpackage -us -uc offline: the source package and the .deb, the tests run and passed" full_build

out="$chroot_dir/build"
changes="$out/velmorick_${version}_$arch.changes"
deb="$out/velmorick_${version}_$arch.deb"
made_all() {
  local file
  for file in "velmorick_$version.dsc" "velmorick_$version.tar.xz" "velmorick_${version}_$arch.buildinfo" \
    "velmorick_${version}_$arch.changes" "velmorick_${version}_$arch.deb"; do
    [ -s "$out/$file" ] || { echo "no $file"; ls "$out"; return 1; }
  done
}
check "the build wrote the .dsc, the source tarball, the .deb, the .buildinfo and the .changes" made_all
static_built_using() {
  dpkg-deb -f "$deb" Static-Built-Using | grep -E '^gcc-[0-9]+ \(= [^)]+\), glibc \(= [^)]+\)$'
}
check "the .deb names the C library and the C++ runtime it links in Static-Built-Using" static_built_using
built_using() {  # the C library alone, whose licence asks for its source
  dpkg-deb -f "$deb" Built-Using | grep -E '^glibc \(= [^)]+\)$' &&
    dpkg-deb -f "$deb" Static-Built-Using | grep -qF "$(dpkg-deb -f "$deb" Built-Using)"
}
check "the .deb names the C library it links in Built-Using" built_using

# lintian judges a package by its own Debian release, and this one is built
# for Debian 12. A lintian newer than Debian 12's (2.116) says two things of
# it that Debian 12's does not, and each must be said, so that neither entry
# stays once its cause is gone:
#  - its Standards-Version is Debian 12's (its lintian's current), older
#    than the newer release's;
#  - the package's override of unknown-field Static-Built-Using, which
#    Debian 12's lintian needs, is unused by a lintian that knows the field;
#  - from 2.122 on, the FSF's zip code of before 2024 is an old address: it
#    stands in the copyright files of the libraries linked in, quoted as
#    Debian 12 gives them.
newer_lintian_says=()
lintian_version="$(lintian --version | sed 's/^Lintian v//')"
if dpkg --compare-versions "$lintian_version" ge 2.117; then
  standards="$(sed -n 's/^Standards-Version: //p' "$root/debian/control")"
  newer_lintian_says=("^I: velmorick source: out-of-date-standards-version ${standards//./\\.} "
    '^I: velmorick: unused-override unknown-field Static-Built-Using ')
fi
if dpkg --compare-versions "$lintian_version" ge 2.122; then
  newer_lintian_says+=('^W: velmorick: old-fsf-address-in-copyright-file$')
fi
lintian_clean() {  # lintian's tags, overridden ones left out: none but those above
  lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental \
    "$changes" "$out/velmorick_$version.dsc" >"$tmp/lintian.out" 2>&1
  local status=$? said
  grep -v -e '^N: ' -e 'running with root privileges' "$tmp/lintian.out" >"$tmp/lintian.tags"
  for said in "${newer_lintian_says[@]}"; do
    grep -E -- "$said" "$tmp/lintian.tags" || { echo "lintian no longer says $said"; return 1; }
    grep -v -E -- "$said" "$tmp/lintian.tags" >"$tmp/lintian.rest"
    mv "$tmp/lintian.rest" "$tmp/lintian.tags"
  done
  grep . "$tmp/lintian.tags" && return 1
  # Failing on info, lintian exits 2 for the tags expected, 1 on an error of its own.
  [ "$status" -eq 0 ] || { [ "$status" -eq 2 ] && [ "${#newer_lintian_says[@]}" -gt 0 ]; }
}
check "lintian --pedantic: no tag on the .changes, the source package or the .deb${newer_lintian_says[*]:+ but what a newer lintian says of a Debian 12 package}" lintian_clean

nocheck_build() {
  cp "$deb" "$tmp/full.deb" &&
    in_root dpkg --purge googletest >/dev/null &&
    in_root sh -c "cd /build/velmorick-$version && DEB_BUILD_OPTIONS='nocheck parallel=$jobs' dpkg-buildpackage -us -uc -b -Pnocheck" \
      >"$tmp/nocheck.log" 2>&1 || { tail -n 40 "$tmp/nocheck.log"; return 1; }
  ! grep -E 'tests passed|gtest' "$tmp/nocheck.log" || return 1
  cmp "$tmp/full.deb" "$deb"
}
check "the nocheck profile: built without googletest, no test built or run, the same .deb" nocheck_build

autopkgtest_passes() {  # in a fresh copy of the root, through autopkgtest's chroot server, offline
  local testbed="$tmp/testbed"
  mkdir "$testbed" && tar -xf "$root_tar" -C "$testbed" && cp "$deb" "$testbed/tmp/" &&
    chroot "$testbed" dpkg -i "/tmp/${deb##*/}" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; return 1; }
  unshare --mount --net sh -c '
    set -e
    mount -t proc proc "$0/proc"
    mount --rbind /dev "$0/dev"
    exec autopkgtest --no-built-binaries --output-dir "$1/autopkgtest" "$2" -- chroot "$0"' \
    "$testbed" "$tmp" "$out/velmorick-$version" >"$tmp/autopkgtest.log" 2>&1 ||
    { tail -n 30 "$tmp/autopkgtest.log"; return 1; }
  grep -E '^complete-run +PASS' "$tmp/autopkgtest.log" && grep -E '^failing-run +PASS' "$tmp/autopkgtest.log"
}
check "autopkgtest: the complete run and the failing run pass against the installed .deb" autopkgtest_passes

tally check-debian-source
