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

# RPM's names, joined by |, of the packages given whose program the
# release's build linked static, not static-pie (its link probe's answer).
static_rpm_arches() {  # the packages
  local arch rpm package names=""
  while IFS=$'\t' read -r arch rpm; do
    [ "$rpm" != - ] || continue
    grep -q '^VELMORICK_HARDENING_LINK_FLAGS:INTERNAL=.*-static-pie' "$builds/$arch/CMakeCache.txt" 2>/dev/null && continue
    for package in "$@"; do
      [ "${package%."$rpm".rpm}" = "$package" ] || { names="${names:+$names|}$rpm"; break; }
    done
  done < <("$tree/tools/architectures" column arch rpm)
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
  # The packages whose build linked static, not static-pie, are to be so
  # (packaging/rpm/rpmlintrc says why).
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

build_id_of() { LC_ALL=C readelf -n "$1" | sed -n 's/^ *Build ID: //p'; }

# The program's debug information is velmorick-debuginfo's: the program
# names its file there (.gnu_debuglink) and has the build ID that the
# file and the package's link by build ID have.
debuginfo_matches() {  # the program, RPM's architecture
  local package="$dist/velmorick-debuginfo-$version-1.$2.rpm" folder="$tmp/debuginfo-$2" id debug
  mkdir -p "$folder" && (cd "$folder" && rpm2cpio "$package" | cpio -id --quiet) || return 1
  # Named by rpm's %{_arch} (arm for armv7hl), the one file there.
  debug="$(cd "$folder" && ls usr/lib/debug/usr/bin/velmorick-"$version"-1.*.debug)" || return 1
  id="$(build_id_of "$1")"
  [ -n "$id" ] || { echo "no build ID in $1"; return 1; }
  [ "$(build_id_of "$folder/$debug")" = "$id" ] || { echo "$debug has another build ID than $id"; return 1; }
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
check "velmorick_$version.dsc: its sums hold, it unpacks to the release's source tarball" source_package_is_the_tarball

# --- The debug files -----------------------------------------------------------

# The symbols package holds one debug file, at the path of the program's
# build ID, and that file's own build ID is the same; its control file
# names it.
dbgsym_matches() {  # symbols package, the program
  local id found
  id="$(build_id_of "$2")"
  [ -n "$id" ] || { echo "$2 has no build ID"; return 1; }
  rm -rf "$tmp/dbgsym" && dpkg -x "$1" "$tmp/dbgsym" || return 1
  found="$(cd "$tmp/dbgsym" && find usr/lib/debug -type f)"
  [ "$found" = "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
    { echo "the package holds $found, not the debug file of build ID $id"; return 1; }
  [ "$(build_id_of "$tmp/dbgsym/$found")" = "$id" ] || { echo "the debug file's own build ID is not $id"; return 1; }
  [ "$(dpkg-deb -f "$1" Build-Ids)" = "$id" ] || { echo "its Build-Ids field is not $id"; return 1; }
}

# Once the symbols package is installed, its file is where gdb looks.
gdb_looks_in_usr_lib_debug() {
  gdb -batch -nx -ex 'show debug-file-directory' | grep -E '"(.*:)?/usr/lib/debug(:.*)?"'
}

# A core of the program, as a crash leaves one: the program run under gdb,
# waiting for its first value on a FIFO that stays open, killed by
# SIGABRT, which it does not handle; gdb writes the core itself (the
# machine's core_pattern may send the kernel's elsewhere).
children_of() { cat /proc/"$1"/task/*/children 2>/dev/null | tr -s ' ' '\n' | grep .; }
core_of() {  # program, core to write
  local started gdb="" child="" waited=0
  rm -f "$tmp/input" "$tmp/input.out" && mkfifo "$tmp/input" && exec 8<>"$tmp/input"
  timeout 300 gdb -batch -nx -ex "run <'$tmp/input' >'$tmp/input.out'" -ex "generate-core-file $2" "$1" \
    >"$tmp/gdb-core.log" 2>&1 &
  started=$!
  # The program is the child of gdb, timeout's child; it has started once
  # it has written its introduction, and then waits on its input.
  until [ -s "$tmp/input.out" ] && gdb="$(children_of "$started")" && child="$(children_of "$gdb")" &&
    [ "$(readlink "/proc/$child/exe")" = "$(realpath "$1")" ]; do
    waited=$((waited + 1))
    if [ "$waited" -ge 1200 ]; then
      echo "the program did not start under gdb"
      cat "$tmp/gdb-core.log"
      kill "$started"
      exec 8>&-
      return 1
    fi
    sleep 0.1
  done
  kill -ABRT "$child"
  wait "$started"
  exec 8>&-
  if ! grep -q 'SIGABRT' "$tmp/gdb-core.log" || [ ! -s "$2" ]; then
    cat "$tmp/gdb-core.log"
    return 1
  fi
}

# The page's block of commands for a crash (doc/faq.md), as it stands,
# with this machine's names for the amd64 ones it gives.
crash_block() {  # Debian architecture
  awk '/<!-- run by: check-release-files -->/ { want = 1; next }
    want && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$tree/doc/faq.md" |
    sed -e "s/_amd64\.deb/_$1.deb/g" -e "s/-x86_64-linux/-$(arch_field "$1" archive)-linux/g"
}

# The page's commands in a folder of the downloaded files and the core:
# the backtrace names the program's own functions in its source files,
# with line numbers, down to main; without the debug file, none.
backtrace_as_the_page_says() {  # Debian architecture, archive name, core
  local folder="$tmp/crash"
  rm -rf "$folder" && mkdir "$folder" &&
    cp "$dist/velmorick-dbgsym_${version}_$1.deb" "$3" "$folder/" &&
    tar -xzf "$dist/$2.tar.gz" -C "$folder" || return 1
  crash_block "$1" >"$tmp/crash.sh"
  grep -q '^gdb ' "$tmp/crash.sh" || { echo "no gdb command on doc/faq.md's block"; return 1; }
  (cd "$folder" && bash -e -o pipefail "$tmp/crash.sh") >"$tmp/backtrace" 2>&1 || { cat "$tmp/backtrace"; return 1; }
  cat "$tmp/backtrace"
  grep -q -E '^#[0-9]+ +(0x[0-9a-f]+ in )?velmorick::[a-z_:]+ \(.*\) at src/[a-z_/]+\.cpp:[0-9]+$' "$tmp/backtrace" &&
    grep -q -E '^#[0-9]+ +(0x[0-9a-f]+ in )?main \(\) at src/main\.cpp:[0-9]+$' "$tmp/backtrace" &&
    (cd "$folder" && gdb -batch -nx -ex bt "$2/velmorick" "$(basename "$3")") >"$tmp/bare" 2>&1 &&
    grep -q '^#0' "$tmp/bare" && ! grep -E ' at src/| main \(' "$tmp/bare"
}

check_debug_file() {  # Debian architecture, unpacked .deb
  local package="$dist/velmorick-dbgsym_${version}_$1.deb" name
  name="velmorick-$version-$(arch_field "$1" archive)-linux"
  check "$1: velmorick-dbgsym_${version}_$1.deb holds the debug file of the program, by its build ID" \
    dbgsym_matches "$package" "$2/usr/bin/velmorick"
  [ "$1" = "$own" ] || return 0
  check "$1: gdb makes a core of the archive's program, killed by SIGABRT while it waits for input" \
    core_of "$tmp/archive-$1/$name/velmorick" "$tmp/core"
  check "$1: doc/faq.md's commands give its backtrace, the program's functions in their files and lines; without the debug file, none" \
    backtrace_as_the_page_says "$1" "$name" "$tmp/core"
}

# The zip's program names its debug file, velmorick.exe.debug, and that
# file's CRC in its debug link; both have the same build ID (the CodeView
# record's signature); unzipped together, gdb reads the program's lines.
debuglink_of() {  # program: the name and the CRC, as hex
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); n = d.index(b"\0")
print(d[:n].decode(), "%08x" % int.from_bytes(d[(n + 4) & ~3:((n + 4) & ~3) + 4], "little"))' "$1"
}
pe_build_id() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/.*format RSDS signature \([0-9a-f]*\) age.*/\1/p'; }
windows_debug_file_matches() {  # unzipped folder
  local program="$1/velmorick.exe" debug="$1/velmorick.exe.debug" id
  x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink="$tmp/debuglink" "$program" "$tmp/program.copy" || return 1
  [ "$(debuglink_of "$tmp/debuglink")" = "velmorick.exe.debug $(python3 -c 'import sys, zlib
print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$debug")" ] ||
    { echo "the debug link $(debuglink_of "$tmp/debuglink") is not velmorick.exe.debug's name and CRC"; return 1; }
  id="$(pe_build_id "$program")"
  if [ -z "$id" ] || [ "$(pe_build_id "$debug")" != "$id" ]; then
    echo "build IDs: program ${id:-none}, debug file $(pe_build_id "$debug")"
    return 1
  fi
  gdb -batch -nx -ex 'info line main' "$program" >"$tmp/gdb-windows" 2>&1
  grep '^Line [0-9]* of "src/main\.cpp"' "$tmp/gdb-windows" || { cat "$tmp/gdb-windows"; return 1; }
}
check_windows_debug_file() {
  local name="velmorick-$version-win64" folder="$tmp/zip-debug"
  check "win64: $name-debug.zip holds $name/velmorick.exe.debug alone" \
    sh -c "[ \"\$(unzip -Z1 '$dist/$name-debug.zip')\" = '$name/velmorick.exe.debug' ]"
  mkdir -p "$folder" && unzip -q "$dist/$name.zip" -d "$folder" && unzip -q "$dist/$name-debug.zip" -d "$folder"
  check "win64: velmorick.exe's debug link names velmorick.exe.debug and its CRC, both have one build ID, and gdb reads the lines of the program unzipped beside it" \
    windows_debug_file_matches "$folder/$name"
}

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
  uploaded=("${deb##*/}" "velmorick-dbgsym_${version}_$arch.deb" "velmorick_${version}_$arch.buildinfo")
  [ "$arch" != "$own" ] || uploaded+=("velmorick_$version.dsc" "velmorick_$version.tar.xz")
  check "$arch: the .changes lists the release's ${uploaded[*]}, by their sums" \
    changes_list "$dist/velmorick_${version}_$arch.changes" "${uploaded[@]}"
  check "$arch: the .buildinfo gives the .deb's sum" sums_hold "$dist/velmorick_${version}_$arch.buildinfo"
  check "$arch: the .deb's copyright file has the licence and Debian package of each library the link takes a file from" \
    notices_cover_the_link "$deb_root/usr/share/doc/velmorick/copyright" "$builds/$arch"
  check_archive "$arch" "$deb_root"
  [ "$(arch_field "$arch" rpm)" = - ] || check_rpm "$arch" "$deb_root"
  check_sbom "$builds/$arch" "velmorick-$version-$(arch_field "$arch" archive)-linux" "$deb_root/usr/bin/velmorick" "$arch"
  check_debug_file "$arch" "$deb_root"
done
check "gdb looks for installed debug files in /usr/lib/debug, where the symbols packages put them" gdb_looks_in_usr_lib_debug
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
check_windows_debug_file

tally check-release-files
