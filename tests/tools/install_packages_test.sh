#!/usr/bin/env bash
# The install step against a fake dpkg, apt-get and id: what it installs,
# how often it updates, and what it tells a user who is not root.
set -uo pipefail

script="$(cd "$(dirname "$0")/../.." && pwd)/tools/install-packages"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/install-packages.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/sh
# Every package is installed but those in $FAKE_MISSING.
for p in $FAKE_MISSING; do [ "$p" = "$3" ] && exit 1; done
printf installed
STUB
cat >"$tmp/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
STUB
cat >"$tmp/bin/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
chmod +x "$tmp/bin/"*

failures=0
# uid, missing packages, legs, expected status, expected apt-get calls,
# expected text on standard error ('' for none)
check() {
  local name="$1" uid="$2" missing="$3" legs="$4" status="$5" calls="$6" err="$7"
  : >"$tmp/log"
  FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$tmp/log" PATH="$tmp/bin:$PATH" \
    "$script" $legs >"$tmp/out" 2>"$tmp/err"
  local got=$?
  local ok=1
  [ "$got" -eq "$status" ] || { echo "  status $got, expected $status"; ok=0; }
  [ "$(cat "$tmp/log")" = "$calls" ] || { echo "  apt-get calls:"; cat "$tmp/log"; ok=0; }
  [ "$(cat "$tmp/err")" = "$err" ] || { echo "  standard error:"; cat "$tmp/err"; ok=0; }
  if [ "$ok" -eq 1 ]; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

check "nothing missing: no apt-get at all" 0 "" "" 0 "" ""
check "nothing missing, not root: no message" 1000 "" "" 0 "" ""
check "root: one update, one install of what is missing" 0 "wine64 cppcheck" "" 0 \
  "apt-get update -q
apt-get install -y -q --no-install-recommends cppcheck wine64" ""
check "a package two legs need is installed once" 0 "googletest" "tests windows" 0 \
  "apt-get update -q
apt-get install -y -q --no-install-recommends googletest" ""
check "two architectures' legs: each one's compiler, qemu once" 0 "qemu-user g++-s390x-linux-gnu" "armel s390x" 0 \
  "apt-get update -q
apt-get install -y -q --no-install-recommends g++-s390x-linux-gnu qemu-user" ""
check "a leg takes only its own packages" 0 "wine64" "tests" 0 "" ""
check "not root: the exact command, nothing installed" 1000 "wine64 in-no-leg" "" 1 "" \
  "These Debian packages are missing: wine64
Install them, then run the same command again:
  sudo apt-get install -y --no-install-recommends wine64"
check "an unknown leg" 0 "" "nonsense" 2 "" \
  "tools/install-packages: no leg called 'nonsense' (legs: build tests sanitize package analysis fuzz windows qemu armel armhf arm64 i386 mips64el mipsel ppc64el s390x riscv64 fresh docs release bench)"

[ "$failures" -eq 0 ]
