#!/usr/bin/env bash
# Runs a cross-built test program under Wine. Its standard output is in
# text mode; the CR of each CR LF is dropped so that ctest reads the test
# names as they are. The exit status is the program's.
set -o pipefail
# Without a prefix of its own Wine would make ~/.wine, some hundreds of MB,
# even for `ctest -N`, which only lists the tests.
if [ -z "${WINEPREFIX:-}" ]; then
  echo "run_under_wine.sh: no WINEPREFIX; run ctest through tests/windows/with_wine_prefix.sh" \
    "(make check-windows does)" >&2
  exit 1
fi
wine64=${VELMORICK_WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
WINEDEBUG=${WINEDEBUG:--all} "$wine64" "$@" | sed 's/\r$//'
status=$?
# Wine's own errors are silenced above: a status with no output says whose it is.
[ "$status" -eq 0 ] || echo "run_under_wine.sh: $(basename "$1") ended with status $status" >&2
exit "$status"
