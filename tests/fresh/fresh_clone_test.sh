#!/usr/bin/env bash
# A new user's first command on a fresh machine, in a clean clone of HEAD
# with the installed GoogleTest package hidden: `make run` builds the
# program alone (no test source, no GoogleTest), with no warning made an
# error, and gives the complete run byte for byte on standard output, its
# one line of its own on standard error; `cmake --install` then installs
# the program and its manual page. A configuration without GoogleTest has
# no test, so that a check's ctest fails on it. Then a test program builds from
# GoogleTest's sources there, in a check's configuration (warnings are
# errors), after which `make program` turns no warning into an error again. On a
# machine without cmake, `make run` says what to install instead. Hiding the package takes a mount
# namespace, so this runs as root only.
set -uo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: hiding the installed GoogleTest needs root"
  exit 0
fi
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
needs_private_mounts check-fresh

git clone -q "$root" "$tmp/clone"
mkdir "$tmp/empty"
multiarch="$(gcc -print-multiarch)"
hidden=()
for d in "/usr/lib/$multiarch/cmake/GTest" /usr/include/gtest /usr/include/gmock; do
  [ -d "$d" ] && hidden+=("$d")
done

# Runs the command in the clone with every folder of the package hidden.
without_package() {
  unshare --mount --propagation private sh -c '
    empty="$1"; shift; n="$1"; shift
    while [ "$n" -gt 0 ]; do mount --bind "$empty" "$1" || exit 99; shift; n=$((n - 1)); done
    cd "$0" && exec "$@"' "$tmp/clone" "$tmp/empty" "${#hidden[@]}" "${hidden[@]}" "$@"
}

no_test_object() {
  local found
  found="$(find "$tmp/clone/build" -name '*.o' \( -path '*/tests/*' -o -path '*/googletest/*' \))"
  [ -z "$found" ] || { echo "compiled: $found"; return 1; }
}

check "the installed GoogleTest is hidden" without_package sh -c '! test -e /usr/include/gtest/gtest.h'

# A machine without cmake: make run stops before it builds anything and
# says what to install.
mkdir "$tmp/no-cmake"
for f in /usr/bin/*; do [ "${f##*/}" = cmake ] || ln -s "$f" "$tmp/no-cmake/"; done
says_what_to_install() {
  if (cd "$tmp/clone" && env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS PATH="$tmp/no-cmake" make run) \
    </dev/null >"$tmp/no-cmake.out" 2>"$tmp/no-cmake.err"; then
    echo "make run succeeded without cmake"
    return 1
  fi
  cat "$tmp/no-cmake.out" "$tmp/no-cmake.err"
  [ ! -s "$tmp/no-cmake.out" ] && [ ! -e "$tmp/clone/build" ] &&
    [ "$(head -n 1 "$tmp/no-cmake.err")" = "Building needs g++, cmake and make: sudo apt-get install g++ cmake make" ]
}
check "make run without cmake: the command that installs what it needs, nothing built" says_what_to_install

# A user's shell, not a make of ours: no make variables passed down.
# Its own line goes to standard error: standard output is the run's alone.
cp "$tmp/complete.out" "$tmp/make_run.out"
cp "$tmp/complete.in" "$tmp/make_run.in"
{ echo "Building build/release/src/velmorick"; cat "$tmp/complete.err"; } >"$tmp/make_run.err"
check "make run: its line on standard error, the complete run byte for byte on standard output" \
  gives_run make_run 0 without_package env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS make run
check "make run compiles no test source and no GoogleTest" no_test_object
no_warning_is_an_error() { ! grep -E -- '-Werror( |$)' "$tmp"/clone/build/release/src/CMakeFiles/*/flags.make; }
check "make run turns no warning into an error" no_warning_is_an_error
installs_both() {
  cmake --install "$tmp/clone/build/release" --prefix "$tmp/prefix" >/dev/null &&
    test -x "$tmp/prefix/bin/velmorick" && test -s "$tmp/prefix/share/man/man1/velmorick.1.gz"
}
check "after make run, cmake --install installs the program and its manual page" installs_both

# Without GoogleTest at all (no package, no sources) the configuration has
# no test, and a check's ctest fails instead of passing with nothing run.
check "a configure without GoogleTest" without_package \
  cmake -S . -B build/no-googletest -DVELMORICK_GOOGLETEST_SOURCE="$tmp/empty"
finds_no_test() { ! ctest --no-tests=error --test-dir "$tmp/clone/build/no-googletest"; }
check "ctest --no-tests=error fails on it" finds_no_test

# From here on a check's build: warnings are errors.
check "the checks' configure" without_package cmake -S . -B build/release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

check "a test program builds from GoogleTest's sources" \
  without_package cmake --build build/release --target dialogue_tests -- --no-print-directory
check "that test program passes" "$tmp/clone/build/release/tests/dialogue_tests" --gtest_brief=1
check "GoogleTest came from its sources" test -d "$tmp/clone/build/release/googletest"

# The checks' configure left warnings as errors in the cache; the program's
# own build, which `make run` makes, sets them off again.
check "make program after a check's configure" \
  without_package env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS make program
check "make run after a check's build turns no warning into an error" no_warning_is_an_error

tally "fresh clone"
