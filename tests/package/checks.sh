# shellcheck shell=bash
# What the package checks share, sourced with the build folder to check:
# the shell checks' helpers and the project version of the build.
#   . tests/package/checks.sh <build folder>
# shellcheck source=tests/support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
build="$(cd "$1" && pwd)" || exit 1

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || {
  echo "no project version in $build/CMakeCache.txt" >&2
  exit 1
}
