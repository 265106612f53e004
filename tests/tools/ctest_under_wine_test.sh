#!/usr/bin/env bash
# ctest_under_wine.sh on a folder of stub tests: a test that fails once and
# then passes leaves the run passing, and says it ran once more; a test that
# fails every time fails it.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/ctest-under-wine.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

# A test folder as cmake writes one: each test a command of sh.
stub_tests() {
  local file="$tmp/$1/CTestTestfile.cmake"
  shift
  mkdir -p "$(dirname "$file")" && : >"$file"
  for test in "$@"; do echo "add_test($test sh -c \"\$ENV{STUB_$test}\")" >>"$file"; done
}

failed=0
fail() { echo "FAILED: $*"; sed 's/^/  /' "$tmp/out"; failed=1; }

stub_tests once steady flaky
STUB_steady=true STUB_flaky="[ -e $tmp/ran ] || { touch $tmp/ran; exit 1; }" \
  "$root/tests/windows/ctest_under_wine.sh" 2 "$tmp/once" >"$tmp/out" 2>&1 ||
  fail "a test that failed once failed the run"
grep -q "failed run once more" "$tmp/out" || fail "the run once more is not said"

stub_tests always steady broken
STUB_steady=true STUB_broken=false \
  "$root/tests/windows/ctest_under_wine.sh" 2 "$tmp/always" >"$tmp/out" 2>&1 &&
  fail "a test that failed twice passed the run"

stub_tests clean steady
STUB_steady=true "$root/tests/windows/ctest_under_wine.sh" 2 "$tmp/clean" >"$tmp/out" 2>&1 ||
  fail "a passing run failed"
grep -q "once more" "$tmp/out" && fail "a passing run ran its tests once more"

exit "$failed"
