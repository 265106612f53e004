#!/usr/bin/env bash
# Checks both ways of installing the program from a built tree:
#   cmake --install: bin/velmorick and share/man/man1/velmorick.1.gz;
#   the Debian package (packaging/debian/build-deb): its metadata and files,
#   Debian's documents made from the sources (the copyright file with the
#   notices of the libraries linked in, against the link), and lintian's verdict (no
#   error, no warning, every override with its reason); unpacked with
#   dpkg -x, its program gives the complete run byte for byte, its manual
#   page renders without a warning, and its program carries the hardening
#   (tests/package/check_hardening.sh).
#
#   tests/package/check_package.sh [build folder, default build/release]
# A cross build's package: VELMORICK_PACKAGE_ARCHITECTURE names its Debian
# architecture (default: this machine's) and VELMORICK_LAUNCHER the command
# that runs its program here (qemu-aarch64, for one).
# shellcheck source=tests/package/checks.sh
. "$(dirname "$0")/checks.sh" "${1:-$(dirname "$0")/../../build/release}"
# shellcheck source=tests/support/linked.sh
. "$root/tests/support/linked.sh"
architecture="${VELMORICK_PACKAGE_ARCHITECTURE:-$(dpkg --print-architecture)}"
launcher="${VELMORICK_LAUNCHER:-}"
command -v lintian >/dev/null || {
  echo "check-package needs lintian (apt-get install lintian)" >&2
  exit 1
}

renders_cleanly() {  # manual page, plain or gzipped: no warning from groff or man, every section there
  local page="$1" section
  zcat -f "$page" | groff -man -Tutf8 -ww -z 2>"$tmp/groff.err" || return 1
  [ ! -s "$tmp/groff.err" ] || { cat "$tmp/groff.err"; return 1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" || return 1
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err"; return 1; }
  for section in NAME SYNOPSIS DESCRIPTION "INTEGER SYNTAX" "STANDARD OUTPUT" DIAGNOSTICS "EXIT STATUS" EXAMPLES BUGS \
    "SEE ALSO"; do
    grep -q "^$section\$" "$tmp/man.txt" || { echo "no section $section"; return 1; }
  done
}

man_finds_the_page() {  # manual page folder: `man velmorick` over it shows the page
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -M "$1" velmorick >"$tmp/man-by-name.txt" 2>&1 || return 1
  grep -q '^ *velmorick - keep seven integers' "$tmp/man-by-name.txt" || { head -n 20 "$tmp/man-by-name.txt"; return 1; }
}

gzipped_from() {  # file, its source: the file is gzip -9n of the source, byte for byte
  gzip -9n -c "$2" | cmp - "$1"
}

launched() {  # the program and its arguments, through the launcher if any
  ${launcher:+"$launcher"} "$@"
}

files_are() {  # folder, then the files expected under it
  local folder="$1"
  shift
  (cd "$folder" && find . ! -type d | sort) >"$tmp/files"
  printf '%s\n' "$@" | sort | diff - "$tmp/files"
}

# --- cmake --install ---------------------------------------------------------

check "cmake --install into a prefix" cmake --install "$build" --prefix "$tmp/prefix"
check "installed: the program and its manual page only" \
  files_are "$tmp/prefix" ./bin/velmorick ./share/man/man1/velmorick.1.gz
check "installed bin/velmorick gives the complete run" complete_run launched "$tmp/prefix/bin/velmorick"
check "installed bin/velmorick reports bad input" bad_input_run launched "$tmp/prefix/bin/velmorick"
check "installed manual page is gzip -9n of doc/velmorick.1" \
  gzipped_from "$tmp/prefix/share/man/man1/velmorick.1.gz" "$root/doc/velmorick.1"
check "installed manual page renders cleanly" renders_cleanly "$tmp/prefix/share/man/man1/velmorick.1.gz"
check "man velmorick finds the installed page" man_finds_the_page "$tmp/prefix/share/man"

# --- the Debian package ----------------------------------------------------------

check "dpkg-deb builds the package" "$root/packaging/debian/build-deb" "$build" "$tmp/deb"
deb="$(find "$tmp/deb" -maxdepth 1 -name 'velmorick_*.deb' | head -n 1)"

field_is() {  # field, expected value (an extended regular expression)
  local value
  value="$(dpkg-deb -f "$deb" "$1")" || return 1
  echo "$1: $value"
  [[ "$value" =~ ^$2$ ]]
}
check "package name" field_is Package velmorick
check "package version is the project's ($version)" field_is Version "${version//./\\.}"
check "package architecture is the program's ($architecture)" field_is Architecture "$architecture"
check "package maintainer is a name and an address" field_is Maintainer '[^<>]+ <[^<>@ ]+@[^<>@ ]+>'
check "package section" field_is Section utils
check "package description, with a long part" field_is Description $'[^\n]+\n.+'
check "package names the C library it links in Built-Using" field_is Built-Using '(glibc|cross-toolchain-base(-[a-z0-9]+)?) \(= [^)]+\)'
contents_are() {
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$tmp/contents"
  printf '%s\n' ./usr/bin/velmorick ./usr/share/doc/velmorick/changelog.gz ./usr/share/doc/velmorick/copyright \
    ./usr/share/lintian/overrides/velmorick ./usr/share/man/man1/velmorick.1.gz | diff - "$tmp/contents"
}
check "package holds the program, its manual page, copyright, changelog and lintian override" contents_are

# lintian shows errors, warnings and information, pedantic and experimental
# tags too, and fails on an error or a warning; overridden tags stay hidden.
# lintian 2.122 and later take the FSF's zip code of before 2024 for an old
# address. It stands in the copyright files of the libraries linked in,
# quoted as their Debian packages give them; in the project's own part of
# the copyright file it still fails.
lintian_passes() {
  lintian --fail-on error,warning --display-info --pedantic --display-experimental "$deb" >"$tmp/lintian" 2>&1
  local status=$?
  grep -v '^running with root privileges is not recommended!$' "$tmp/lintian" >"$tmp/lintian.tags"
  if ! grep -Eq '02139|02111-1307|02110-1301' "$root/debian/copyright"; then
    grep -vx 'W: velmorick: old-fsf-address-in-copyright-file' "$tmp/lintian.tags" >"$tmp/lintian.rest"
    mv "$tmp/lintian.rest" "$tmp/lintian.tags"
  fi
  cat "$tmp/lintian.tags"
  # lintian exits 2 for the tags it fails on, 1 on an error of its own.
  [ "$status" -ne 1 ] && ! grep -Eq '^[EW]: ' "$tmp/lintian.tags"
}
check "lintian: no error and no warning" lintian_passes

# Each override in use, with the reason written above it. lintian takes a
# static-pie program for a shared library without its dependencies.
if grep -q '^VELMORICK_HARDENING_LINK_FLAGS:INTERNAL=.*-static-pie' "$build/CMakeCache.txt"; then
  static_tag=shared-library-lacks-prerequisites
else
  static_tag=statically-linked-binary
fi
overrides_have_reasons() {
  lintian --show-overrides "$deb" 2>/dev/null >"$tmp/overrides"
  cat "$tmp/overrides"
  grep -qx "O: velmorick: $static_tag \\[usr/bin/velmorick\\]" "$tmp/overrides" || return 1
  awk '/^O: / && previous !~ /^N: ./ { bare = 1 } { previous = $0 } END { exit bare }' "$tmp/overrides"
}
check "lintian override of the static link ($static_tag), with its reason" overrides_have_reasons

check "dpkg -x unpacks the package" dpkg -x "$deb" "$tmp/root"
docs="$tmp/root/usr/share/doc/velmorick"
check "unpacked usr/bin/velmorick gives the complete run" complete_run launched "$tmp/root/usr/bin/velmorick"
check "unpacked usr/bin/velmorick reports bad input" bad_input_run launched "$tmp/root/usr/bin/velmorick"
check "unpacked usr/bin/velmorick carries the hardening" \
  "$root/tests/package/check_hardening.sh" "$tmp/root/usr/bin/velmorick" "$build"
# The words the fault handler shares with the code it interrupts are only
# loaded and stored, each in one instruction: no function of the program's
# own may call the library's atomics, which ARMv5 and others would take a
# lock or a kernel helper for.
plain_atomics() {
  local objdump
  objdump="$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$build/CMakeCache.txt")"
  "$objdump" -d -C --no-show-raw-insn "$build/src/velmorick" >"$tmp/disassembly" || return 1
  awk '/^[0-9a-f]+ <.*>:$/ { own = ($0 ~ /<(velmorick::|main>)/); functions += own }
    own && /<__(atomic|sync)_[a-z_0-9]*>/ { print; calls++ }
    END { print functions " functions of the program, " calls + 0 " calls of a library atomic"; exit !(functions > 0 && calls == 0) }' \
    "$tmp/disassembly"
}
check "the program's own code calls no library atomic: the shared words are plain loads and stores" plain_atomics
check "unpacked manual page is gzip -9n of doc/velmorick.1" \
  gzipped_from "$tmp/root/usr/share/man/man1/velmorick.1.gz" "$root/doc/velmorick.1"
check "unpacked manual page renders cleanly" renders_cleanly "$tmp/root/usr/share/man/man1/velmorick.1.gz"
check "man velmorick finds the unpacked page" man_finds_the_page "$tmp/root/usr/share/man"
check "changelog.gz is gzip -9n of debian/changelog" \
  gzipped_from "$docs/changelog.gz" "$root/debian/changelog"
changelog_names_the_version() {
  zcat "$docs/changelog.gz" | head -n 1 | tee /dev/stderr | grep -q "^velmorick (${version//./\\.}) "
}
check "changelog's last entry is for $version" changelog_names_the_version

# The copyright file: the machine-readable format, LICENSE's copyright line,
# and LICENSE's text as the licence paragraph's indented lines.
copyright_is_the_licence() {
  local copyright="$docs/copyright"
  head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "no Format line"; return 1; }
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$root/LICENSE")" "$copyright" ||
    { echo "no Copyright field of LICENSE's line"; return 1; }
  awk '/^License: Expat$/ { n++; next } n == 2 && /^$/ { exit } n == 2 && /^ / { print }' "$copyright" |
    sed 's/^ //; s/^\.$//' >"$tmp/licence.text"
  sed '1,/^Copyright (c) /d' "$root/LICENSE" | sed '1{/^$/d}' | diff - "$tmp/licence.text"
}
check "copyright file is machine-readable and holds LICENSE" copyright_is_the_licence
# Then the notices of the libraries linked in, a paragraph for each, against
# the program's link.
copyright_begins_with_the_sources() {
  head -c "$(stat -c %s "$root/debian/copyright")" "$docs/copyright" | cmp - "$root/debian/copyright"
}
check "copyright file begins with debian/copyright" copyright_begins_with_the_sources
check "copyright file has the licence and Debian package of each library the link takes a file from" \
  notices_cover_the_link "$docs/copyright" "$build"

tally check-package
