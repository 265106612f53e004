#!/usr/bin/env bash
# Checks both ways of installing the program from a built tree:
#   cmake --install: bin/velmorick and share/man/man1/velmorick.1;
#   cpack -G DEB: the package's metadata and files; unpacked with dpkg -x,
#   its program gives the complete run byte for byte and its manual page
#   renders without a warning.
#
#   tests/package/check_package.sh [build folder, default build/release]
# A cross build's package: VELMORICK_PACKAGE_ARCHITECTURE names its Debian
# architecture (default: this machine's) and VELMORICK_LAUNCHER the command
# that runs its program here (qemu-aarch64, for one).
set -uo pipefail
architecture="${VELMORICK_PACKAGE_ARCHITECTURE:-$(dpkg --print-architecture)}"
launcher="${VELMORICK_LAUNCHER:-}"

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/velmorick-package.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

passed=0
failed=0
check() {  # description, then the command that must succeed
  local what="$1"
  shift
  if "$@" >"$tmp/check.out" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    sed 's/^/  /' "$tmp/check.out"
  fi
}

# The complete run's bytes, from the same text the end-to-end tests use.
printf '#include "golden.h"\n#include <cstdio>\nint main() { return std::fputs(golden_run, stdout) < 0; }\n' |
  c++ -std=c++20 -I "$root/tests/support" -x c++ - -o "$tmp/golden" && "$tmp/golden" >"$tmp/expected.out" || {
  echo "cannot make the expected output" >&2
  exit 1
}
printf '5\n3\n9\n3\n-2\n7\n0\n' >"$tmp/run.in"

complete_run() {  # program: status 0, nothing on standard error, the complete run's bytes
  ${launcher:+"$launcher"} "$1" <"$tmp/run.in" >"$tmp/run.out" 2>"$tmp/run.err" || { echo "exit status $?"; return 1; }
  [ ! -s "$tmp/run.err" ] || { echo "standard error:"; cat "$tmp/run.err"; return 1; }
  cmp "$tmp/expected.out" "$tmp/run.out"
}

renders_cleanly() {  # manual page: no warning from groff or man, every section there
  local page="$1" section
  groff -man -Tutf8 -ww -z "$page" 2>"$tmp/groff.err" || return 1
  [ ! -s "$tmp/groff.err" ] || { cat "$tmp/groff.err"; return 1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" || return 1
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err"; return 1; }
  for section in NAME SYNOPSIS DESCRIPTION "INTEGER SYNTAX" "STANDARD OUTPUT" DIAGNOSTICS "EXIT STATUS" EXAMPLES; do
    grep -q "^$section\$" "$tmp/man.txt" || { echo "no section $section"; return 1; }
  done
}

# --- cmake --install ---------------------------------------------------------

check "cmake --install into a prefix" cmake --install "$build" --prefix "$tmp/prefix"
check "installed bin/velmorick gives the complete run" complete_run "$tmp/prefix/bin/velmorick"
check "installed share/man/man1/velmorick.1 renders cleanly" renders_cleanly "$tmp/prefix/share/man/man1/velmorick.1"

# --- cpack -G DEB --------------------------------------------------------------

check "cpack -G DEB builds the package" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/deb"
deb="$(find "$tmp/deb" -maxdepth 1 -name 'velmorick_*.deb' | head -n 1)"

field_is() {  # field, expected value (an extended regular expression)
  local value
  value="$(dpkg-deb -f "$deb" "$1")" || return 1
  echo "$1: $value"
  [[ "$value" =~ ^$2$ ]]
}
check "package name" field_is Package velmorick
check "package version" field_is Version '[0-9]+\.[0-9]+\.[0-9]+'
check "package architecture is the program's" field_is Architecture "$architecture"
check "package maintainer is a name and an address" field_is Maintainer '[^<>]+ <[^<>@ ]+@[^<>@ ]+>'
check "package section" field_is Section utils
check "package description, with a long part" field_is Description $'[^\n]+\n.+'
contents_are() {
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$tmp/contents"
  printf '%s\n' ./usr/bin/velmorick ./usr/share/man/man1/velmorick.1 | diff - "$tmp/contents"
}
check "package holds the program and its manual page only" contents_are

check "dpkg -x unpacks the package" dpkg -x "$deb" "$tmp/root"
check "unpacked usr/bin/velmorick gives the complete run" complete_run "$tmp/root/usr/bin/velmorick"
check "unpacked manual page renders cleanly" renders_cleanly "$tmp/root/usr/share/man/man1/velmorick.1"

echo "check-package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
