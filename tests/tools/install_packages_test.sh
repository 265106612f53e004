#!/usr/bin/env bash
# The install step against a fake dpkg, apt-get and id: what it installs,
# how often it updates, what it tells a user who is not root, that two runs
# at once install once, and that `make -j check` installs before anything
# else starts.
set -uo pipefail

script="$(cd "$(dirname "$0")/../.." && pwd)/tools/install-packages"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/install-packages.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/sh
# Every package is installed but those in $FAKE_MISSING that no fake
# install has installed yet.
grep -qsx -- "$3" "$FAKE_INSTALLED" && { printf installed; exit 0; }
for p in $FAKE_MISSING; do [ "$p" = "$3" ] && exit 1; done
printf installed
STUB
cat >"$tmp/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
# An install takes a while, and then its packages are there.
if [ "$1" = install ]; then
  sleep "${FAKE_INSTALL_SECONDS:-0}"
  for p in "$@"; do case "$p" in -*|install) ;; *) echo "$p" >>"$FAKE_INSTALLED" ;; esac; done
fi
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
  : >"$tmp/installed"
  FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$tmp/log" FAKE_INSTALLED="$tmp/installed" \
    VELMORICK_INSTALL_LOCK="$tmp/lock" PATH="$tmp/bin:$PATH" "$script" $legs >"$tmp/out" 2>"$tmp/err"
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
# The architectures' legs and the release's cross compilers come from the
# table: the cases take their rows from it. The install lists are sorted as
# the script sorts them.
architectures="$(dirname "$script")/architectures"
read -r -a cross <<<"$("$architectures" names cross)"
compiler() { echo "g++-$("$architectures" get "$1" triplet)"; }
sorted() { printf '%s\n' "$@" | sort -u | paste -sd ' '; }
first="${cross[0]}" second="${cross[1]}" last="${cross[${#cross[@]} - 1]}"
check "two architectures' legs: each one's compiler, qemu once" 0 "qemu-user $(compiler "$last")" "$first $last" 0 \
  "apt-get update -q
apt-get install -y -q --no-install-recommends $(sorted "$(compiler "$last")" qemu-user)" ""
check "a leg takes only its own packages" 0 "wine64" "tests" 0 "" ""
check "not root: the exact command, nothing installed" 1000 "wine64 in-no-leg" "" 1 "" \
  "These Debian packages are missing: wine64
Install them, then run the same command again:
  sudo apt-get install -y --no-install-recommends wine64"
# The release leg takes a cross compiler from each row of the table.
check "the release leg: the cross compiler of every architecture of the table" 0 \
  "zip $(compiler "$second") $(compiler "$last")" "release" 0 \
  "apt-get update -q
apt-get install -y -q --no-install-recommends $(sorted zip "$(compiler "$second")" "$(compiler "$last")")" ""
every=()
for arch in "${cross[@]}"; do every+=("$(compiler "$arch")"); done
check "not root: every missing cross compiler of the release named" 1000 "${every[*]}" "release" 1 "" \
  "These Debian packages are missing: $(sorted "${every[@]}")
Install them, then run the same command again:
  sudo apt-get install -y --no-install-recommends $(sorted "${every[@]}")"
# The toolchain legs are those of this machine's Debian release.
toolchain_legs="$("${script%/*}/toolchains" names own here | sed -E 's/([^ ]+)/toolchain-\1/g')"
check "an unknown leg" 0 "" "nonsense" 2 "" \
  "tools/install-packages: no leg called 'nonsense' (legs: build tests sanitize package analysis fuzz windows ${toolchain_legs:+$toolchain_legs }qemu ${cross[*]} fresh docs release bench)"

# Two runs at once as root (make -j): the second waits for the first and
# finds its packages installed.
: >"$tmp/log"
: >"$tmp/installed"
for legs in "windows" "tests windows"; do
  FAKE_UID=0 FAKE_MISSING="wine64 googletest" FAKE_LOG="$tmp/log" FAKE_INSTALLED="$tmp/installed" \
    FAKE_INSTALL_SECONDS=1 VELMORICK_INSTALL_LOCK="$tmp/lock" PATH="$tmp/bin:$PATH" \
    "$script" $legs >/dev/null 2>&1 &
done
wait
if [ "$(grep -c '^apt-get install' "$tmp/log")" -eq 1 ]; then
  echo "ok: two runs at once install once"
else
  echo "FAILED: two runs at once install once; apt-get calls:"; cat "$tmp/log"
  failures=$((failures + 1))
fi

# `make -j check`: the step of every leg runs alone, first. Its stand-in
# fails, so that nothing else is built and make stops there; a leg's own
# step started beside it would show in the log.
cat >"$tmp/bin/install-packages" <<'STUB'
#!/bin/sh
echo "install-packages ${*:-(every leg)}" >>"$FAKE_LOG"
sleep 1
exit 1
STUB
chmod +x "$tmp/bin/install-packages"
: >"$tmp/log"
FAKE_LOG="$tmp/log" env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$(dirname "$script")/.." -j8 check INSTALL_PACKAGES="$tmp/bin/install-packages" \
  >/dev/null 2>&1
if [ "$(cat "$tmp/log")" = "install-packages (every leg)" ]; then
  echo "ok: make -j check installs every leg's packages once, before anything else"
else
  echo "FAILED: make -j check ran these install steps:"; cat "$tmp/log"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
