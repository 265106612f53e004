#!/usr/bin/env bash
# How others build the program:
# - a plain configure, as a distribution or a user makes it, turns no
#   warning into an error (only the project's own checks do);
# - with dpkg-buildflags' flags exported, as Debian's build of a package
#   has them, CPPFLAGS and CXXFLAGS reach every compile of the program and
#   LDFLAGS its link, and the program built so gives the complete run;
# - the packages' own builds, Debian's (debian/rules, by debhelper) and the
#   RPM's (the spec's %build), compile and link the program at the
#   distribution's optimisation level, with no other level after it, as
#   their build logs show each command; Debian's with -g on each, its link
#   mapping the build folder out of the debug information.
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

# --- The packages' builds, read from their logs --------------------------------

# The sources as a package build unpacks them, without a build or git.
version="$(sed -n -E 's/^project.velmorick VERSION ([^ ]+) .*/\1/p' "$root/CMakeLists.txt")"
# rpm 4.20 and later build in a folder of their own under _builddir.
sources="$tmp/rpm-build/velmorick-$version"
if command -v rpm >/dev/null &&
  dpkg --compare-versions "$(rpm --version | sed 's/^RPM version //')" ge 4.20; then
  sources="$tmp/rpm-build/velmorick-$version-build/velmorick-$version"
fi
mkdir -p "$sources" && tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$sources" -xf -

# Every command of the log that compiles a source of the program, or links
# it, names the level given and no other; there are as many compiles as
# the build has objects of the program.
at_level() {  # build log, build folder, the level (-O2)
  local commands objects
  grep -E -- ' -c [^ ]*/src/[^ ]+\.cpp( |$)| -o velmorick( |$)' "$1" >"$tmp/commands" ||
    { echo "no compile of the program in $1"; return 1; }
  commands="$(grep -c -E -- ' -c ' "$tmp/commands")"
  objects="$(find "$2/src" -name '*.o' | wc -l)"
  [ "$commands" -eq "$objects" ] || { echo "$commands compiles in the log, $objects objects in $2/src"; return 1; }
  grep -c -E -- ' -o velmorick( |$)' "$tmp/commands" | grep -qx 1 || { echo "not one link of the program"; return 1; }
  awk -v level="$3" '{ n = 0; for (i = 1; i <= NF; i++) if ($i ~ /^-O/) { n++; if ($i != level) { print "level " $i ": " $0; bad = 1 } }
    if (n == 0) { print "no level: " $0; bad = 1 } } END { exit bad }' "$tmp/commands" &&
    echo "$commands compiles and the link, each at $3 alone"
}
level_of() { tr ' ' '\n' <<<"$1" | grep -E '^-O' | tail -n 1; }

# debian/rules' build, as dpkg-buildpackage runs it (without the tests).
debian_build() {
  cp -a "$sources" "$tmp/deb-source" || return 1
  (cd "$tmp/deb-source" && env -u CPPFLAGS -u CFLAGS -u CXXFLAGS -u LDFLAGS -u MAKEFLAGS -u MAKELEVEL \
    DEB_BUILD_OPTIONS="nocheck parallel=$jobs" VELMORICK_BUILD_FOLDER="$tmp/deb-build" debian/rules build-arch) \
    >"$tmp/deb.log" 2>&1 || { tail -n 30 "$tmp/deb.log"; return 1; }
}
check "debian/rules builds the program" debian_build
debian_level="$(level_of "$(env -u CXXFLAGS dpkg-buildflags --get CXXFLAGS)")"
check "  at dpkg-buildflags' $debian_level alone" at_level "$tmp/deb.log" "$tmp/deb-build" "$debian_level"
# dpkg-buildflags' -g on each of them, for the symbols package; the link,
# which compiles again (link-time optimisation), maps the build folder out
# of its debug information as the compiles do.
with_debug_information() {  # build folder
  awk '{ g = 0; for (i = 1; i <= NF; i++) if ($i == "-g") g = 1; if (!g) { print "no -g: " $0; bad = 1 } } END { exit bad }' \
    "$tmp/commands" || return 1
  grep -E -- ' -o velmorick( |$)' "$tmp/commands" | grep -F -- "-ffile-prefix-map=$1/=" >/dev/null ||
    { echo "the link does not map $1"; return 1; }
}
check "  each with -g, the link mapping the build folder" with_debug_information "$tmp/deb-build"

# The spec's %build, in the sources as its %prep leaves them.
rpm_build() {
  env -u CPPFLAGS -u CFLAGS -u CXXFLAGS -u LDFLAGS -u MAKEFLAGS -u MAKELEVEL \
    rpmbuild -bc --short-circuit --nodeps --without check --define "_topdir $tmp/rpm-top" \
    --define "_builddir $tmp/rpm-build" --define "_smp_build_ncpus $jobs" \
    "$sources/packaging/rpm/velmorick.spec" >"$tmp/rpm.log" 2>&1 || { tail -n 30 "$tmp/rpm.log"; return 1; }
}
if command -v rpmbuild >/dev/null; then
  check "the spec's %build builds the program" rpm_build
  rpm_level="$(level_of "$(rpm --eval '%{optflags}')")"
  check "  at rpm's %optflags' $rpm_level alone" at_level "$tmp/rpm.log" "$sources/build" "$rpm_level"
else
  check "the spec's %build needs rpmbuild (tools/install-packages release)" false
fi

tally check-build-flags
