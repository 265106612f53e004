#!/usr/bin/env bash
# Runs a build's tests under Wine (in the prefix of with_wine_prefix.sh):
# ctest --test-dir FOLDER with JOBS at a time. On a busy machine a program
# under Wine has, now and then, ended before writing anything; the tests
# that failed run once more, alone, and only a second failure fails.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: tests/windows/ctest_under_wine.sh JOBS FOLDER" >&2; exit 2; }
jobs="$1" folder="$2"
ctest --no-tests=error --output-on-failure -j "$jobs" --test-dir "$folder" && exit 0
echo "ctest_under_wine.sh: the tests of $folder that failed run once more, one at a time"
ctest --output-on-failure --rerun-failed --test-dir "$folder"
