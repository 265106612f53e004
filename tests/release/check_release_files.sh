#!/usr/bin/env bash
# The files a release adds to the .deb of each Linux architecture, checked
# against that .deb and the builds they were made from:
#   tests/release/check_release_files.sh [tree where make release ran, default this one]
# - the binary archive: its name from the table of architectures, the one
#   folder of the program, velmorick.1, LICENSE, the notices of the
#   libraries linked in (THIRD-PARTY, against the link, and LICENSES/) and
#   README.md, each the same
#   bytes as the .deb's program and the sources (the README as
#   packaging/archive-readme writes it for the archive's reader), and its
#   program's runs;
# - the RPMs, where the table names RPM's architecture, and the source
#   package: rpmlint over them all with the project's settings and filters
#   gives no error and no warning (no-signature allowed in an unsigned
#   release only), and every filter is needed; the source package holds
#   the release's tarball and its RPM recipe; a plain rpmbuild --rebuild
#   of it, as a user makes it, and two runs of build-rpm at once give this
#   machine's architecture's packages byte for byte, leaving nothing
#   behind; each one's metadata read back, the source package it names the
#   release's; installed with rpm --root into a scratch root, its file
#   list, rpm -V, the program's complete run and bad-input run byte for
#   byte (under qemu-user for another architecture), its debug file in the
#   debuginfo package; erased again, nothing is left;
# - the bill of materials of each program (the Windows one too), by
#   check_sbom.py: SPDX 2.3's rules for every required field, dated
#   SOURCE_DATE_EPOCH, naming the released program and the tarball by their
#   SHA-256, and exactly the files and members that the program's link
#   took (the link's map, made afresh), each in its Debian package at that
#   package's version, with its upstream project and the toolchain, and the
#   run-time libraries its import table names; and the check itself failing
#   on a few doctored copies of the bill (check_sbom.py --self-test).
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source=tests/support/linked.sh
. "$(dirname "$0")/../support/linked.sh"
# The release is checked against the sources it was made from, the tree's.
tree="$(cd "${1:-$root}" && pwd)"
dist="$tree/build/dist"
builds="$tree/build/dist-build"
arch_field() { "$tree/tools/architectures" get "$1" "$2"; }
for tool in rpm rpmlint python3; do
  command -v "$tool" >/dev/null || {
    echo "check_release_files needs $tool (tools/install-packages release)" >&2
    exit 1
  }
done
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$builds/$("$tree/tools/architectures" own)/CMakeCache.txt")"
epoch="$("$tree/packaging/source-date-epoch")"
tarball="$dist/velmorick-$version.tar.gz"
[ -f "$tarball" ] || {
  echo "no release in $dist" >&2
  exit 1
}

same_bytes() { cmp "$1" "$2"; }
# The program and its arguments, under the architecture's qemu-user if it
# is not this machine's (launcher, set for each architecture below).
launched() { ${launcher:+"$launcher"} "$@"; }

# A README as a package holds it, for a reader who has the program and no
# clone: packaging/archive-readme's output for the files of its folder; no
# line of the pages' checks and no build instructions; the command of the
# manual page that works there (`man ./velmorick.1` beside the page, else
# `man velmorick`); links only to what the folder holds (and web pages);
# and, its links made plain, nothing that the sources' README lacks but
# the one line that says where the pages are and that command.
readme_as_packaged() {  # README, the folder beside it
  local target missing=0 manual='`man velmorick`' held=()
  [ -e "$2/velmorick.1" ] && manual='`man ./velmorick.1`'
  mapfile -t held < <(ls "$2")
  "$tree/packaging/archive-readme" "$tree/README.md" "$version" "${held[@]}" >"$tmp/readme.expected" &&
    diff "$tmp/readme.expected" "$1" || return 1
  if grep -n -e '<!--' -e '^## Build and test' -e '^make ' -e 'make run' -e 'make program' -e 'make install' "$1"; then
    echo "a line of the pages' checks or of building from a clone"
    return 1
  fi
  grep -qxF -- "- $manual: the manual page." "$1" || { echo "no line \"- $manual: the manual page.\""; return 1; }
  while read -r target; do
    case "$target" in *:*) continue ;; esac
    [ -e "$2/${target%%#*}" ] || { echo "a link to $target, which $2 lacks"; missing=1; }
  done < <(grep -o '\]([^) ]*)' "$1" | sed 's/^](//; s/)$//')
  plain() { sed -E 's/\[([^]]+)\]\([^) ]+\)/\1/g' "$1"; }
  plain "$1" >"$tmp/readme.plain"
  if sed -n 3p "$tmp/readme.plain" | grep -q '^The pages named here under doc/'; then
    sed -i '3,5d' "$tmp/readme.plain"
  fi
  diff <(plain "$tree/README.md") "$tmp/readme.plain" | grep '^>' | grep -vxF -- "> - $manual: the manual page." &&
    { echo "lines the sources' README lacks (above)"; return 1; }
  [ "$missing" -eq 0 ]
}

# The archive's folder holds exactly the program, its page, its licence,
# the notices of the libraries linked in and the licence texts they name.
listing_is() {  # archive, folder name
  tar -tzf "$1" | LC_ALL=C sort >"$tmp/listing"
  printf '%s\n' "$2/" "$2/LICENSE" "$2/LICENSES/" "$2/LICENSES/GPL-3" "$2/LICENSES/LGPL-2.1" "$2/README.md" \
    "$2/THIRD-PARTY" "$2/velmorick" "$2/velmorick.1" | LC_ALL=C sort | diff - "$tmp/listing"
}

check_archive() {  # Debian architecture, unpacked .deb
  local arch="$1" deb_root="$2" name folder
  name="velmorick-$version-$(arch_field "$arch" archive)-linux"
  folder="$tmp/archive-$arch/$name"
  check "$arch: $name.tar.gz holds one folder of the program, velmorick.1, LICENSE, THIRD-PARTY, LICENSES/ and README.md" \
    listing_is "$dist/$name.tar.gz" "$name"
  mkdir -p "$tmp/archive-$arch" && tar -xzf "$dist/$name.tar.gz" -C "$tmp/archive-$arch"
  check "$arch: the archive's program is the .deb's" same_bytes "$deb_root/usr/bin/velmorick" "$folder/velmorick"
  check "$arch: the archive's velmorick.1 is doc/velmorick.1" same_bytes "$tree/doc/velmorick.1" "$folder/velmorick.1"
  check "$arch: the archive's LICENSE is the sources'" cmp "$tree/LICENSE" "$folder/LICENSE"
  check "$arch: the archive's THIRD-PARTY has the licence and Debian package of each library the link takes a file from, LICENSES/ their texts" \
    notices_cover_the_link "$folder/THIRD-PARTY" "$builds/$arch" "$folder/LICENSES"
  check "$arch: the archive's README.md is the sources' for a reader of the archive, linking only to what the folder holds" \
    readme_as_packaged "$folder/README.md" "$folder"
  check "$arch: the archive's program gives the complete run" complete_run launched "$folder/velmorick"
  check "$arch: the archive's program reports bad input" bad_input_run launched "$folder/velmorick"
}

# --- The RPM ---------------------------------------------------------------------

# RPM's names, joined by |, of the packages given whose row in the table
# links static.
static_rpm_arches() {  # the packages
  local rpm link package names=""
  while IFS=$'\t' read -r rpm link; do
    if [ "$rpm" = - ] || [ "$link" != static ]; then continue; fi
    for package in "$@"; do
      [ "${package%."$rpm".rpm}" = "$package" ] || { names="${names:+$names|}$rpm"; break; }
    done
  done < <("$tree/tools/architectures" column rpm link)
  echo "$names"
}

# rpmlint over every RPM of the release at once: a filter that none of
# them needs is an error (unused-rpmlintrc-filter).
# A release made without a key has unsigned packages, and only then is
# no-signature expected; a signed one's packages are checked against its
# key, imported into an rpm database of the check's own (through HOME's
# .rpmmacros, which rpmlint's rpm reads).
rpmlint_passes() {  # the packages: no error, no warning, every filter in use
  local home="$tmp/rpmlint-home"
  mkdir -p "$home/rpmdb"
  printf '%%_dbpath %s\n' "$home/rpmdb" >"$home/.rpmmacros"
  cp "$tree/packaging/rpm/rpmlintrc" "$tmp/rpmlintrc"
  # The packages of the rows the table links static, not static-pie, are
  # to be so (packaging/rpm/rpmlintrc says why).
  local static
  static="$(static_rpm_arches "$@")"
  [ -z "$static" ] ||
    echo "addFilter(r\"velmorick\.($static): W: position-independent-executable-suggested /usr/bin/velmorick\")" >>"$tmp/rpmlintrc"
  # The manual page is there (/usr/share/man/man1/velmorick.1.gz), but
  # rpmlint 2.4 (Debian 12's) notes each page by its section ("1"), not by
  # its name, so it finds a page for no program at all; later ones do not,
  # and would fail on the filter (the check of the installed package reads
  # the page's path back itself).
  case "$(rpmlint --version 2>/dev/null)" in
    2.4.*) echo 'addFilter(r"velmorick\.\S+: W: no-manual-page-for-binary velmorick")' >>"$tmp/rpmlintrc" ;;
  esac
  if [ -f "$dist/release-key.asc" ]; then
    HOME="$home" rpm --import "$dist/release-key.asc" || return 1
  else
    echo 'addFilter(r"velmorick\S+: E: no-signature")' >>"$tmp/rpmlintrc"
  fi
  HOME="$home" rpmlint -c "$tree/packaging/rpm/rpmlint.toml" -r "$tmp/rpmlintrc" "$@" >"$tmp/rpmlint.out" 2>&1
  local status=$?
  cat "$tmp/rpmlint.out"
  [ "$status" -eq 0 ] && grep -q ' 0 errors, 0 warnings' "$tmp/rpmlint.out"
}

metadata_is() {  # the package, the Debian architecture, RPM's architecture
  local summary
  summary="$(dpkg-deb -f "$dist/velmorick_${version}_$2.deb" Description | head -n 1)"
  rpm -qp --qf '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE} %{BUILDTIME} %{BUILDHOST}\n%{SUMMARY}\n' "$1" >"$tmp/metadata"
  printf '%s\n' "velmorick $version 1 $3 MIT $epoch reproducible" "${summary^}" | diff - "$tmp/metadata"
}

# What the package needs: only the features of rpm itself, so it installs
# without --nodeps on any RPM distribution.
needs_only_rpm() {
  rpm -qpR "$1" | tee "$tmp/requires" | grep -v '^rpmlib(' && return 1
  [ -s "$tmp/requires" ]
}

# The installed files, as the scratch root's database lists them.
installed_files_are() {  # scratch root
  rpm --root "$1" -ql velmorick >"$tmp/installed" || return 1
  printf '%s\n' /usr/bin/velmorick /usr/share/doc/velmorick /usr/share/doc/velmorick/README.md \
    /usr/share/licenses/velmorick /usr/share/licenses/velmorick/LICENSE /usr/share/licenses/velmorick/LICENSES \
    /usr/share/licenses/velmorick/LICENSES/GPL-3 /usr/share/licenses/velmorick/LICENSES/LGPL-2.1 \
    /usr/share/licenses/velmorick/THIRD-PARTY /usr/share/man/man1/velmorick.1.gz | diff - "$tmp/installed"
}

every_file_dated_the_release() {  # the package: each file's date and owner
  rpm -qp --qf '[%{FILEMTIMES} %{FILEUSERNAME}:%{FILEGROUPNAME} %{FILENAMES}\n]' "$1" |
    awk -v epoch="$epoch" '$1 != epoch || $2 != "root:root" { print; bad = 1 } END { exit bad }'
}

erased_leaves_nothing() {  # scratch root
  rpm --root "$1" -e velmorick || return 1
  ! find "$1/usr" ! -type d | grep .
}

# The program's debug information is velmorick-debuginfo's: the program
# names its file there (.gnu_debuglink) and has the build ID that the
# file and the package's link by build ID have.
debuginfo_matches() {  # the program, RPM's architecture
  local package="$dist/velmorick-debuginfo-$version-1.$2.rpm" folder="$tmp/debuginfo-$2" id debug
  mkdir -p "$folder" && (cd "$folder" && rpm2cpio "$package" | cpio -id --quiet) || return 1
  # Named by rpm's %{_arch} (arm for armv7hl), the one file there.
  debug="$(cd "$folder" && ls usr/lib/debug/usr/bin/velmorick-"$version"-1.*.debug)" || return 1
  id="$(readelf -n "$1" | sed -n 's/^ *Build ID: //p')"
  [ -n "$id" ] || { echo "no build ID in $1"; return 1; }
  readelf -n "$folder/$debug" | grep -qx " *Build ID: $id" || { echo "$debug has another build ID than $id"; return 1; }
  [ "$(readlink -f "$folder/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug")" = "$folder/$debug" ] ||
    { echo "no link by build ID $id to $debug"; return 1; }
  readelf --string-dump=.gnu_debuglink "$1" | grep -qF "${debug##*/}" || { echo "$1 does not name ${debug##*/}"; return 1; }
}

check_rpm() {  # Debian architecture, unpacked .deb
  local arch="$1" deb_root="$2" rpm_arch package scratch ignore_arch=()
  rpm_arch="$(arch_field "$arch" rpm)"
  package="$dist/velmorick-$version-1.$rpm_arch.rpm"
  scratch="$tmp/rpm-root-$arch"
  check "$arch: the RPM is velmorick-$version-1.$rpm_arch.rpm" test -f "$package"
  check "$arch: its name, version, release, architecture, licence, build time, host and summary" \
    metadata_is "$package" "$arch" "$rpm_arch"
  check "$arch: it needs nothing but rpm's own features" needs_only_rpm "$package"
  check "$arch: it was built from velmorick-$version-1.src.rpm, which the release holds" \
    sh -c "[ \"\$(rpm -qp --qf '%{SOURCERPM}' '$package')\" = velmorick-$version-1.src.rpm ] && test -f '$dist/velmorick-$version-1.src.rpm'"
  check "$arch: every file of root:root, dated the release's date" every_file_dated_the_release "$package"
  # rpm installs another architecture's package only when told that the
  # machine's is not to be compared (--ignorearch); nothing else is waived.
  [ "$rpm_arch" = "$(rpm --eval '%{_arch}')" ] || ignore_arch=(--ignorearch)
  check "$arch: rpm --root installs it into a scratch root" \
    sh -c "mkdir -p '$scratch' && rpm --root '$scratch' --initdb && rpm --root '$scratch' -i ${ignore_arch[*]} '$package'"
  check "$arch: the scratch root's database lists velmorick-$version-1.$rpm_arch" \
    sh -c "rpm --root '$scratch' -q velmorick | grep -qx 'velmorick-$version-1.$rpm_arch'"
  check "$arch: the installed files, in Fedora's and openSUSE's places" installed_files_are "$scratch"
  check "$arch: rpm -V finds every installed file as packaged" rpm --root "$scratch" -V velmorick
  check "$arch: the installed program names its debug file in velmorick-debuginfo, which has its build ID" \
    debuginfo_matches "$scratch/usr/bin/velmorick" "$rpm_arch"
  check "$arch: the installed manual page is the .deb's" \
    same_bytes "$deb_root/usr/share/man/man1/velmorick.1.gz" "$scratch/usr/share/man/man1/velmorick.1.gz"
  check "$arch: the installed LICENSE is the sources'" cmp "$tree/LICENSE" "$scratch/usr/share/licenses/velmorick/LICENSE"
  check "$arch: the installed THIRD-PARTY has the licence and Debian package of each library the link takes a file from, LICENSES/ their texts" \
    notices_cover_the_link "$scratch/usr/share/licenses/velmorick/THIRD-PARTY" "$builds/$arch" \
    "$scratch/usr/share/licenses/velmorick/LICENSES"
  check "$arch: the installed README.md is the sources' for a reader of the package, linking only to what its folder holds" \
    readme_as_packaged "$scratch/usr/share/doc/velmorick/README.md" "$scratch/usr/share/doc/velmorick"
  check "$arch: the installed program gives the complete run" complete_run launched "$scratch/usr/bin/velmorick"
  check "$arch: the installed program reports bad input" bad_input_run launched "$scratch/usr/bin/velmorick"
  check "$arch: rpm -e erases every file it installed" erased_leaves_nothing "$scratch"
}

# The source package: the release's tarball and the RPM recipe in it, nothing else.
source_rpm_holds_the_tarball() {
  local srpm="$dist/velmorick-$version-1.src.rpm"
  mkdir -p "$tmp/srpm" && (cd "$tmp/srpm" && rpm2cpio "$srpm" | cpio -id --quiet) || return 1
  printf '%s\n' "velmorick-$version.tar.gz" velmorick.spec | diff - <(cd "$tmp/srpm" && ls) &&
    cmp "$tarball" "$tmp/srpm/velmorick-$version.tar.gz" &&
    cmp "$tree/packaging/rpm/velmorick.spec" "$tmp/srpm/velmorick.spec"
}

# --- The RPMs, built again ------------------------------------------------------

# This machine's architecture's packages, exactly, byte for byte: the
# release's.
same_packages() {  # folder of packages
  local package
  diff <(cd "$dist" && ls -- *-"$version"-1."$own_rpm".rpm) <(cd "$1" && ls) || return 1
  for package in "$1"/*.rpm; do
    cmp "$package" "$dist/${package##*/}" || return 1
  done
}
# A plain `rpmbuild --rebuild` of the source package, as a user makes it:
# a home of their own, their time zone, rpm's defaults, and --nodeps, since
# the build requirements come from dpkg here (no RPM database); a release's
# SOURCE_DATE_EPOCH, when the environment gives one, as the release had it.
plain_rebuild() {  # home
  mkdir -p "$1" && (cd "$1" && env -i PATH="$PATH" HOME="$1" TZ=Asia/Kathmandu \
    ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"} \
    rpmbuild --rebuild --nodeps "$dist/velmorick-$version-1.src.rpm")
}
# The release's build, packaging/rpm/build-rpm, in temporary folders of its own.
release_build() {  # temporary folder, output folder
  mkdir -p "$1" && TMPDIR="$1" JOBS=1 "$tree/packaging/rpm/build-rpm" "$tarball" "$builds/$own" "$2"
}
# The plain rebuild and two of the release's builds, all at once: each
# gives the release's packages (the source package too), and the
# release's builds leave their temporary folders empty.
rebuilt_at_once() {
  local scratch="$tmp/rebuilds" status=0 run
  plain_rebuild "$scratch/home" >"$scratch.plain.log" 2>&1 &
  local plain=$!
  release_build "$scratch/tmp-1" "$scratch/out-1" >"$scratch.1.log" 2>&1 &
  local first=$!
  release_build "$scratch/tmp-2" "$scratch/out-2" >"$scratch.2.log" 2>&1 &
  wait "$!" || { tail -n 20 "$scratch.2.log"; status=1; }
  wait "$first" || { tail -n 20 "$scratch.1.log"; status=1; }
  wait "$plain" || { tail -n 20 "$scratch.plain.log"; status=1; }
  [ "$status" -eq 0 ] || return 1
  echo "the plain rebuild:" && same_packages "$scratch/home/rpmbuild/RPMS/$own_rpm" || return 1
  for run in 1 2; do
    echo "build-rpm, run $run:" && cmp "$dist/velmorick-$version-1.src.rpm" "$scratch/out-$run/velmorick-$version-1.src.rpm" &&
      rm "$scratch/out-$run/velmorick-$version-1.src.rpm" && same_packages "$scratch/out-$run" || return 1
    [ -z "$(ls -A "$scratch/tmp-$run")" ] || { echo "left in its temporary folder:" && ls -A "$scratch/tmp-$run" && return 1; }
  done
}

# --- The bill of materials -----------------------------------------------------

# What the document must name, from the link map and dpkg, one line a member:
# "<path> <package> <version> [<member>]".
expected_libraries() {  # build folder
  local path member owner="" owned="" version=""
  linked_files "$1" >"$tmp/linked" || return 1
  grep -q '\.a ' "$tmp/linked" || { echo "the link's map names no static library"; return 1; }
  while read -r path member; do
    if [ "$path" != "$owned" ]; then  # the lines of one file come together
      owned="$path"
      owner="$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)"
      [ -n "$owner" ] || { echo "no Debian package holds $path"; return 1; }
      version="$(dpkg-query -W -f '${Version}' "$owner")"
    fi
    echo "$path $owner $version $member"
  done <"$tmp/linked"
}

# The document against the SPDX 2.3 rules for every field it must have
# and every field it has, and what it names against the link map, both
# ways: prints the failures, exits 1 if any (in Debian's python3, whose
# license_expression knows SPDX's licence list).
sbom_names() {  # [--self-test] document, program, expected libraries file, Debian architecture
  local test=()
  [ "$1" != --self-test ] || { test=("$1"); shift; }
  "$root/tests/release/check_sbom.py" "${test[@]}" "$1" "$2" "$3" "$tarball" "$epoch" "$4"
}

check_sbom() {  # build folder, release name, the released program, Debian architecture
  local build="$1" name="$2" program="$3" arch="$4"
  check "$name: the bill of materials $name.spdx.json" test -f "$dist/$name.spdx.json"
  check "$name: the static libraries of its link, from the link's map and dpkg" expected_libraries "$build"
  cp "$tmp/check.out" "$tmp/libraries-$name"
  grep '^/' "$tmp/libraries-$name" >"$tmp/libraries-$name.list" || true
  check "$name: SPDX 2.3; the program, its source, exactly the files and members of the link, their packages, upstream projects and licences, the toolchain, the run-time libraries" \
    sbom_names "$dist/$name.spdx.json" "$program" "$tmp/libraries-$name.list" "$arch"
  check "$name: the bill's check fails on each doctored copy of the bill" \
    sbom_names --self-test "$dist/$name.spdx.json" "$program" "$tmp/libraries-$name.list" "$arch"
}

# --- The Debian uploads ------------------------------------------------------------

# Each sum a .changes or .dsc gives (Checksums-Sha256: "sum size name") is
# the file's in the release.
sums_hold() {  # .changes or .dsc
  local sum size name bad=0
  while read -r sum size name; do
    if [ "$(sha256sum <"$dist/$name" | cut -d' ' -f1)" != "$sum" ] || [ "$(stat -c %s "$dist/$name")" != "$size" ]; then
      echo "$name: not the sum or size $1 gives"
      bad=1
    fi
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ //p' "$1")
  [ "$bad" -eq 0 ]
}
listed() { sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$1" | LC_ALL=C sort | tr '\n' ' '; }
changes_list() {  # .changes, then the names it must list
  local changes="$1"
  shift
  sums_hold "$changes" || return 1
  [ "$(listed "$changes")" = "$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')" ] ||
    { echo "lists $(listed "$changes"), not $*"; return 1; }
}
# The source package unpacks (dpkg-source checks its sums) to the release's
# tarball's files, but for git's, which dpkg-source leaves out.
source_package_is_the_tarball() {
  sums_hold "$dist/velmorick_$version.dsc" &&
    (cd "$tmp" && dpkg-source --no-check -x "$dist/velmorick_$version.dsc" source-package >/dev/null) &&
    mkdir -p "$tmp/tarball" && tar -xzf "$dist/velmorick-$version.tar.gz" -C "$tmp/tarball" &&
    diff -r -x .gitignore "$tmp/tarball/velmorick-$version" "$tmp/source-package"
}
own="$("$tree/tools/architectures" own)"
check "velmorick_$version.dsc: its sums hold, it unpacks to the release's source tarball" source_package_is_the_tarball

# --- Each architecture of the release --------------------------------------------

check "rpmlint over every RPM, the source package too: no error and no warning, every filter needed" \
  rpmlint_passes "$dist"/*.rpm
check "velmorick-$version-1.src.rpm holds the release's tarball and its recipe" source_rpm_holds_the_tarball
own="$("$tree/tools/architectures" own)"
own_rpm="$(arch_field "$own" rpm)"
[ "$own_rpm" = - ] ||
  check "$own: a plain rpmbuild --rebuild of the source package, and two runs of build-rpm at once, give the release's packages byte for byte, leaving nothing behind" \
    rebuilt_at_once

for deb in "$dist"/velmorick_"$version"_*.deb; do
  arch="${deb##*_}"
  arch="${arch%.deb}"
  qemu="$(arch_field "$arch" qemu)"
  launcher=""
  [ "$qemu" = - ] || launcher="qemu-$qemu"
  deb_root="$tmp/deb-$arch"
  dpkg -x "$deb" "$deb_root"
  uploaded=("${deb##*/}" "velmorick_${version}_$arch.buildinfo")
  [ "$arch" != "$own" ] || uploaded+=("velmorick_$version.dsc" "velmorick_$version.tar.xz")
  check "$arch: the .changes lists the release's ${uploaded[*]}, by their sums" \
    changes_list "$dist/velmorick_${version}_$arch.changes" "${uploaded[@]}"
  check "$arch: the .buildinfo gives the .deb's sum" sums_hold "$dist/velmorick_${version}_$arch.buildinfo"
  check "$arch: the .deb's copyright file has the licence and Debian package of each library the link takes a file from" \
    notices_cover_the_link "$deb_root/usr/share/doc/velmorick/copyright" "$builds/$arch"
  check_archive "$arch" "$deb_root"
  [ "$(arch_field "$arch" rpm)" = - ] || check_rpm "$arch" "$deb_root"
  check_sbom "$builds/$arch" "velmorick-$version-$(arch_field "$arch" archive)-linux" "$deb_root/usr/bin/velmorick" "$arch"
done
unzip -q "$dist/velmorick-$version-win64.zip" -d "$tmp/zip"
# The zip's README.txt lists the files beside it, under "Files": exactly the zip's.
zip_holds_what_its_readme_lists() {
  local folder="$tmp/zip/velmorick-$version-win64"
  diff <(tr -d '\r' <"$folder/README.txt" | sed -n '/^Files$/,$p' | awk 'NR > 1 && NF { print $1 }' | LC_ALL=C sort) \
    <(cd "$folder" && LC_ALL=C ls)
}
check "win64: the zip holds exactly the files its README.txt lists" zip_holds_what_its_readme_lists
check "win64: the zip's THIRD-PARTY.txt has the licence and Debian package of each library the link takes a file from, LICENSES/ their texts" \
  notices_cover_the_link "$tmp/zip/velmorick-$version-win64/THIRD-PARTY.txt" "$builds/windows" \
  "$tmp/zip/velmorick-$version-win64/LICENSES" .txt
check_sbom "$builds/windows" "velmorick-$version-win64" "$tmp/zip/velmorick-$version-win64/velmorick.exe" windows

tally check-release-files
