#!/usr/bin/env bash
# Runs the given command with a fresh Wine prefix in a temporary folder:
# the prefix is made before the command (so that its first start prints
# nothing into a test) and is removed afterwards with every Wine process in
# it. Its server stays up until then: Wine starts one that ends as soon as
# its last program does, and a program started at that moment can die before
# it prints anything. The exit status is the command's.
set -euo pipefail
wine64=${VELMORICK_WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(dirname "$wine64")/wineserver
export VELMORICK_WINE64=$wine64
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/velmorick-wine.XXXXXX")
export WINEDEBUG=-all
# No dialogue offers to install add-ons nobody needs here.
export WINEDLLOVERRIDES="mscoree,mshtml="

finish() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

started=$(date +%s)
"$wineserver" --persistent
timeout 300 "$wine64" wineboot --init >/dev/null 2>&1
echo "Wine prefix $WINEPREFIX ready in $(($(date +%s) - started)) s"
"$@"
