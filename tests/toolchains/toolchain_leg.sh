#!/usr/bin/env bash
# One toolchain's leg (a row of cmake/toolchains.tsv) in build/toolchain-NAME:
# the checked Release build with its compilers and C++ library, link-time
# optimisation on, and its tests; where the row runs sanitize, the
# sanitized build in build/toolchain-NAME-sanitize and its tests. A
# Windows row builds with cmake/mingw-w64-x86_64-clang.cmake and runs the
# unit and end-to-end tests and the zip's check under Wine.
#
#   tests/toolchains/toolchain_leg.sh NAME
#
# JOBS sets the parallelism (default nproc).
set -euo pipefail
cd "$(dirname "$0")/../.."
name="$1"
field() { tools/toolchains get "$name" "$1"; }
jobs="${JOBS:-$(nproc)}"
checked=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
ctest_run() { ctest --no-tests=error --output-on-failure -j "$jobs" "$@"; }
build="build/toolchain-$name"
cc="$(field cc)"
cxx="$(field cxx)"
runs=" $(field runs) "
started=$(date +%s)

# The pages' checks (label docs) and the tests of the tree's own scripts
# and tables check the tree, not what a compiler made of the program: the
# release's toolchain's legs run them.
not_here=(-LE '^docs$' -E '^(install_packages|machine_table)$')

lto_on() {
  grep -q -- '-flto' "$1/src/CMakeFiles/velmorick.dir/flags.make" || {
    echo "$name: the Release build is not linked with link-time optimisation ($1)" >&2
    exit 1
  }
}

if [ "$(field target)" = windows ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-clang.cmake \
    -DVELMORICK_CLANG="$cc" -DCMAKE_BUILD_TYPE=Release "${checked[@]}" >/dev/null
  cmake --build "$build" -j "$jobs" -- --no-print-directory
  lto_on "$build"
  cmake -S tests/e2e/cross -B "$build-e2e" -DVELMORICK_TARGET="toolchain-$name" \
    -DVELMORICK_TARGET_BUILDS="$PWD/build" "${checked[@]}" >/dev/null
  cmake --build "$build-e2e" -j "$jobs" -- --no-print-directory
  tests/windows/with_wine_prefix.sh sh -c "
    tests/windows/ctest_under_wine.sh $jobs $build &&
    tests/windows/ctest_under_wine.sh $jobs $build-e2e &&
    tests/package/check_windows_zip.sh $build"
else
  flags=()
  [ "$(field library)" = libc++ ] && flags=(-DCMAKE_CXX_FLAGS=-stdlib=libc++)
  CC="$cc" CXX="$cxx" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${flags[@]}" \
    "${checked[@]}" >/dev/null
  cmake --build "$build" -j "$jobs" -- --no-print-directory
  lto_on "$build"
  ctest_run --test-dir "$build" "${not_here[@]}"
  if [[ "$runs" == *" sanitize "* ]]; then
    # The pages' checks are left unbuilt: the Release build above has
    # compiled them with these compilers.
    CC="$cc" CXX="$cxx" cmake -S . -B "$build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
      -DVELMORICK_SANITIZE=ON -DVELMORICK_DOCS_TESTS=OFF "${flags[@]}" "${checked[@]}" >/dev/null
    cmake --build "$build-sanitize" -j "$jobs" -- --no-print-directory
    # The run under a file-size limit at every byte of the complete run
    # repeats one path once a byte, minutes under the sanitizers: the
    # release's sanitized leg runs it, and this toolchain's Release build.
    ctest_run --test-dir "$build-sanitize" -LE '^docs$' \
      -E '^(install_packages|machine_table|write_failure\.file_size_limit_at_every_byte_of_a_complete_run)$'
  fi
fi
echo "toolchain $name: passed in $(($(date +%s) - started)) s"
