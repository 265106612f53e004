#!/usr/bin/env bash
# The release is reproducible, and its source tarball remakes it: two
# `make release` runs of this machine's architecture and those of
# RELEASE_CHECK_ARCHES (the Makefile's REPRODUCIBLE_ARCHES), the Windows zip
# and the source tarball, the first from a clone of HEAD, the second from
# that release's source tarball unpacked elsewhere, where no git is to be
# had, one after the other, with another umask and time zone each, give
# the same SHA256SUMS. Each artifact's files are dated the release's date
# and owned by 0/0, and no artifact holds the folder it was built in. When
# the sums differ and diffoscope is installed, it shows the first
# difference; otherwise cmp names the first differing byte. Last, the first
# release's new files are checked (tests/release/check_release_files.sh).
#   RELEASE_CHECK_ARCHES=ARCH... tests/release/check_reproducible.sh
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
jobs="${JOBS:-$(nproc)}"
epoch="$("$root/packaging/source-date-epoch")"
# Both clones take the commit that HEAD is now; a release is made from a commit.
commit="$(git -C "$root" rev-parse HEAD)"
arches="${RELEASE_CHECK_ARCHES:?the cross-built architectures of the releases, as make check-reproducible names them}"
own="$("$root/tools/architectures" own)"
version="$(sed -n -E 's/^project.velmorick VERSION ([^ ]+) .*/\1/p' "$root/CMakeLists.txt")"
first="$tmp/first/velmorick"
second="$tmp/elsewhere/a/longer/path/velmorick-second"

release_in() {  # source folder, umask, time zone, then PATH
  (cd "$1" && umask "$2" && TZ="$3" PATH="$4" env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS \
    make release LINUX_ARCHES="$arches" JOBS="$jobs" >"$1.log" 2>&1) || { tail -n 30 "$1.log"; return 1; }
}
clone_release() {
  git clone -q "$root" "$first" && git -C "$first" checkout -q "$commit" &&
    release_in "$first" 022 UTC0 "$PATH"
}
check "a release in a clone, $first (umask 022, UTC)" clone_release
# The second from the first's tarball, where a git command fails.
tarball_release() {
  mkdir -p "$(dirname "$second")" "$tmp/no-git" &&
    printf '#!/bin/sh\necho "git $*: no git in an unpacked tarball" >&2\nexit 1\n' >"$tmp/no-git/git" &&
    chmod +x "$tmp/no-git/git" &&
    tar -xzf "$first/build/dist/velmorick-$version.tar.gz" -C "$(dirname "$second")" &&
    mv "$(dirname "$second")/velmorick-$version" "$second" &&
    [ ! -e "$second/.git" ] && release_in "$second" 077 Asia/Kathmandu "$tmp/no-git:$PATH"
}
# Another second at least, so that a date taken from the clock would differ.
sleep 2
check "a release from its unpacked source tarball, without git, $second (umask 077, UTC+05:45)" tarball_release

# The release's files by the table's names: for each architecture its
# .deb, .buildinfo and .changes, its archive and bill of materials, and
# its RPM and debuginfo RPM where RPM names it; the source RPM the RPMs
# name, and the Debian source package.
expected_artifacts() {
  local arch rpm processor
  echo SHA256SUMS
  echo velmorick-V.tar.gz
  echo velmorick-V-win64.zip
  echo velmorick-V-win64-debug.zip
  echo velmorick-V-win64.spdx.json
  echo velmorick-V-1.src.rpm
  echo velmorick_V.dsc
  echo velmorick_V.tar.xz
  for arch in "$own" $arches; do
    processor="$("$root/tools/architectures" get "$arch" archive)"
    rpm="$("$root/tools/architectures" get "$arch" rpm)"
    echo "velmorick_V_$arch.deb"
    echo "velmorick-dbgsym_V_$arch.deb"
    echo "velmorick_V_$arch.buildinfo"
    echo "velmorick_V_$arch.changes"
    echo "velmorick-V-$processor-linux.tar.gz"
    echo "velmorick-V-$processor-linux.spdx.json"
    [ "$rpm" = - ] || printf '%s\n' "velmorick-V-1.$rpm.rpm" "velmorick-debuginfo-V-1.$rpm.rpm"
  done
}
artifacts_are() {
  # The names' versions are the build's: compare the shapes.
  (cd "$first/build/dist" && LC_ALL=C ls) | sed -E 's/[0-9]+\.[0-9]+\.[0-9]+/V/' | LC_ALL=C sort >"$tmp/got"
  expected_artifacts | LC_ALL=C sort -u | diff - "$tmp/got"
}
check "the release ($arches): each architecture's .deb, symbols package, .buildinfo and .changes, archive, RPM and bill of materials, the Debian source package, the zip, its debug zip and its bill, the tarball, SHA256SUMS" artifacts_are
check "SHA256SUMS verifies the release" sh -c "cd '$first/build/dist' && sha256sum --quiet -c SHA256SUMS"

# A .buildinfo records its build, and so the time of it; a .changes, the
# sums of its .buildinfo. Every other file is the same bytes.
built_alike() { grep -v -E '\.(buildinfo|changes)$' "$1/build/dist/SHA256SUMS"; }
same_sums() {
  cmp <(built_alike "$first") <(built_alike "$second") && return 0
  diff <(built_alike "$first") <(built_alike "$second")
  local a f
  for a in "$first"/build/dist/velmorick*; do
    f="$(basename "$a")"
    [[ "$f" != *.buildinfo && "$f" != *.changes ]] || continue
    cmp -s "$a" "$second/build/dist/$f" && continue
    if command -v diffoscope >/dev/null; then
      diffoscope "$a" "$second/build/dist/$f" | head -n 60
    else
      cmp "$a" "$second/build/dist/$f"
    fi
    return 1
  done
  return 1
}
check "both releases' SHA256SUMS name the same sums, but for the .buildinfo and .changes files" same_sums
same_files() { diff <(cd "$first/build/dist" && LC_ALL=C ls) <(cd "$second/build/dist" && LC_ALL=C ls); }
check "both releases hold the same files" same_files
differ_in_alone() {  # suffix of the files, then the pattern of the only lines that may differ
  local a
  for a in "$first"/build/dist/*"$1"; do
    diff <(grep -v -E "$2" "$a") <(grep -v -E "$2" "$second/build/dist/${a##*/}") || return 1
  done
}
check "both releases' .buildinfo files differ in their Build-Date alone" differ_in_alone .buildinfo '^Build-Date: '
check "both releases' .changes files differ in the sums of their .buildinfo alone" differ_in_alone .changes '\.buildinfo$'

# Listings of every file: owner, date. tar and dpkg-deb name the owner
# root/root or 0/0; zip keeps no owner (-X).
dated_the_release() {  # listing of "owner date" lines
  local want
  want="$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
  awk -v want="$want" '$1 !~ /^(0\/0|root\/root)$/ || $2 " " $3 != want { print "not 0/0 at " want ": " $0; bad = 1 }
    END { exit bad }'
}
deb_dates() {
  local package
  for package in "$first"/build/dist/velmorick_*_"$own".deb "$first"/build/dist/velmorick-dbgsym_*_"$own".deb; do
    dpkg-deb --fsys-tarfile "$package" | TZ=UTC0 tar -tv --full-time | awk '{ print $2, $4, substr($5, 1, 8), $6 }' |
      dated_the_release || { echo "in $package"; return 1; }
  done
}
tarball_dates() {
  TZ=UTC0 tar -tvzf "$first/build/dist/velmorick-$version.tar.gz" --full-time | awk '{ print $2, $4, substr($5, 1, 8), $6 }' |
    dated_the_release
}
zip_dates() {  # the zips' dates are UTC: build-zip wrote them so
  local zip
  for zip in "$first"/build/dist/velmorick-*-win64.zip "$first"/build/dist/velmorick-*-win64-debug.zip; do
    unzip -Z -T "$zip" | awk '/^-/ { print "0/0", $7, $9 }' |
      sed -E 's/ ([0-9]{4})([0-9]{2})([0-9]{2})\.([0-9]{2})([0-9]{2})([0-9]{2})/ \1-\2-\3 \4:\5:\6/' |
      dated_the_release || { echo "in $zip"; return 1; }
  done
}
archive_dates() {
  local archive
  for archive in "$first"/build/dist/velmorick-*-linux.tar.gz; do
    TZ=UTC0 tar -tvzf "$archive" --full-time | awk '{ print $2, $4, substr($5, 1, 8), $6 }' |
      dated_the_release || { echo "in $archive"; return 1; }
  done
}
rpm_dates() {  # rpm --qf gives owners by name and dates in seconds
  local package
  for package in "$first"/build/dist/velmorick-*.rpm; do
    rpm -qp --qf '[%{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEMTIMES}\n]%{BUILDTIME}\n' "$package" |
      awk -v epoch="$epoch" 'NF == 2 && ($1 != "root/root" || $2 != epoch) || NF == 1 && $1 != epoch {
        print "not root/root at " epoch ": " $0; bad = 1 } END { exit bad }' || { echo "in $package"; return 1; }
  done
}
check "the .deb and its symbols package: every file of 0/0, dated the release's date" deb_dates
check "the archives: every file of 0/0, dated the release's date" archive_dates
check "the RPMs: every file of root, dated the release's date, and built at it" rpm_dates
check "the tarball: every file of 0/0, dated the release's date" tarball_dates
check "the zip and its debug zip: every file dated the release's date" zip_dates

no_build_folder() {  # no artifact, unpacked, names the clone it was built in
  local unpacked="$tmp/unpacked"
  local archive package
  local debug
  mkdir -p "$unpacked/deb" "$unpacked/dbgsym" "$unpacked/zip" "$unpacked/src" "$unpacked/archives" "$unpacked/rpm" \
    "$unpacked/spdx"
  dpkg -x "$first"/build/dist/velmorick_*_"$own".deb "$unpacked/deb" &&
    dpkg -x "$first"/build/dist/velmorick-dbgsym_*_"$own".deb "$unpacked/dbgsym" &&
    unzip -q "$first"/build/dist/velmorick-*-win64.zip -d "$unpacked/zip" &&
    unzip -q "$first"/build/dist/velmorick-*-win64-debug.zip -d "$unpacked/zip" &&
    tar -xzf "$first/build/dist/velmorick-$version.tar.gz" -C "$unpacked/src" || return 1
  for archive in "$first"/build/dist/velmorick-*-linux.tar.gz; do
    tar -xzf "$archive" -C "$unpacked/archives" || return 1
  done
  for package in "$first"/build/dist/velmorick-*.rpm; do
    mkdir -p "$unpacked/rpm/${package##*/}" && rpm -qpi "$package" >"$unpacked/rpm/${package##*/}.info" &&
      (cd "$unpacked/rpm/${package##*/}" && rpm2cpio "$package" | cpio -idm --quiet) || return 1
  done
  cp "$first"/build/dist/*.spdx.json "$unpacked/spdx/"
  find "$unpacked/deb/usr/share" "$unpacked/rpm" -name '*.gz' -exec gunzip {} +
  # The symbols package's debug sections are compressed.
  for debug in "$unpacked"/dbgsym/usr/lib/debug/.build-id/*/*.debug; do
    objcopy --decompress-debug-sections "$debug" || return 1
  done
  ! grep -r -a -l -F -e "$first" -e "$tmp" "$unpacked"
}
check "no artifact holds the folder it was built in" no_build_folder

echo "the first release's new files (tests/release/check_release_files.sh):"
"$root/tests/release/check_release_files.sh" "$first" | sed 's/^/  /'
if [ "${PIPESTATUS[0]}" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

tally check-reproducible
