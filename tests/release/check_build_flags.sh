#!/usr/bin/env bash
# How others build the program:
# - a plain configure, as a distribution or a user makes it, turns no
#   warning into an error (only the project's own checks do);
# - with dpkg-buildflags' flags exported, as Debian's build of a package
#   has them, CPPFLAGS and CXXFLAGS reach every compile of the program and
#   LDFLAGS its link, and the program built so gives the complete run.
#   tests/release/check_build_flags.sh
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
jobs="${JOBS:-$(nproc)}"
command -v dpkg-buildflags >/dev/null || {
  echo "check-build-flags needs dpkg-buildflags (apt-get install dpkg-dev)" >&2
  exit 1
}

# A configure with none of the flags of this environment.
plain_configure() {  # build folder, then cmake's arguments
  local folder="$1"
  shift
  env -u CFLAGS -u CPPFLAGS -u CXXFLAGS -u LDFLAGS cmake -S "$root" -B "$folder" -DVELMORICK_TESTS=OFF "$@" >"$folder.log" 2>&1 ||
    { cat "$folder.log"; return 1; }
}
no_warning_is_an_error() {  # build folder: no -Werror (but -Werror=<warning>) on any compile
  ! grep -E -- '-Werror( |$)' "$1"/src/CMakeFiles/*/flags.make
}
all_warnings_are_errors() { grep -E -- '-Werror( |$)' "$1"/src/CMakeFiles/*/flags.make; }

check "a plain configure" plain_configure "$tmp/plain"
check "a plain configure turns no warning into an error" no_warning_is_an_error "$tmp/plain"
check "the checks' configure does" plain_configure "$tmp/checked" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
check "  (-Werror on its compiles)" all_warnings_are_errors "$tmp/checked"

# dpkg-buildflags' flags, exported as Debian's package builds have them.
eval "$(cd "$tmp" && dpkg-buildflags --export=sh)"
distribution="$tmp/distribution"
configure_with_the_flags() {
  cmake -S "$root" -B "$distribution" -DVELMORICK_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    >"$tmp/distribution.log" 2>&1 || { cat "$tmp/distribution.log"; return 1; }
}
check "a configure with dpkg-buildflags' flags exported" configure_with_the_flags
check "the program builds with them" cmake --build "$distribution" --target velmorick -j "$jobs"

every_flag_in() {  # the flags, then the files each must be in
  local flags="$1" flag file
  shift
  [ "$#" -gt 0 ] || { echo "no file to look in"; return 1; }
  for file in "$@"; do
    for flag in $flags; do
      grep -q -F -- " $flag " <(tr '\n' ' ' <"$file" | sed 's/^/ /') || { echo "$flag is not in $file"; return 1; }
    done
  done
  echo "$flags: in each of $*"
}
compiles=("$distribution"/src/CMakeFiles/*/flags.make)
check "CPPFLAGS ($CPPFLAGS) reach every compile" every_flag_in "$CPPFLAGS" "${compiles[@]}"
check "CXXFLAGS ($CXXFLAGS) reach every compile" every_flag_in "$CXXFLAGS" "${compiles[@]}"
check "LDFLAGS ($LDFLAGS) reach the link" every_flag_in "$LDFLAGS" "$distribution/src/CMakeFiles/velmorick.dir/link.txt"
check "the program built with them gives the complete run" complete_run "$distribution/src/velmorick"

tally check-build-flags
