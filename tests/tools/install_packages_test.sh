#!/usr/bin/env bash
# The install step against a fake dpkg, apt-get, apt-cache, id and
# os-release: what it installs on each Debian release, how often it updates,
# what it tells a user who is not root, what it says of a package a release
# lacks, that two runs at once install once, and that `make -j check`
# installs before anything else starts.
set -uo pipefail

script="$(cd "$(dirname "$0")/../.." && pwd)/tools/install-packages"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/install-packages.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE...: every package is installed but those
# in $FAKE_MISSING that no fake install has installed yet.
shift 2
status=0
for q in "$@"; do
  state=installed
  for p in $FAKE_MISSING; do [ "$p" = "$q" ] && state=not-installed; done
  grep -qsx -- "$q" "$FAKE_INSTALLED" && state=installed
  if [ "$state" = installed ]; then echo "$q installed"; else status=1; fi
done
exit "$status"
STUB
cat >"$tmp/bin/apt-get" <<'STUB'
#!/bin/sh
# A simulated install (-s) is not logged: it says it would remove the
# packages of $FAKE_REMOVES and installs nothing.
if [ "$1" = install ] && [ "$2" = -s ]; then
  for p in ${FAKE_REMOVES:-}; do echo "Remv $p [1.0-1]"; done
  exit 0
fi
echo "apt-get $*" >>"$FAKE_LOG"
# An install takes a while, and then its packages are there.
if [ "$1" = install ]; then
  sleep "${FAKE_INSTALL_SECONDS:-0}"
  for p in "$@"; do case "$p" in -*|install) ;; *) echo "$p" >>"$FAKE_INSTALLED" ;; esac; done
fi
STUB
cat >"$tmp/bin/apt-cache" <<'STUB'
#!/bin/sh
# apt-cache policy PACKAGE...: the lists hold every package but those in
# $FAKE_ABSENT.
shift
for q in "$@"; do
  case " ${FAKE_ABSENT:-} " in
    *" $q "*) echo "N: Unable to locate package $q" >&2 ;;
    *) printf '%s:\n  Installed: (none)\n  Candidate: 1.0-1\n' "$q" ;;
  esac
done
STUB
cat >"$tmp/bin/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
chmod +x "$tmp/bin/"*

printf 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nVERSION_ID="12"\nID=debian\n' >"$tmp/debian-12"
printf 'PRETTY_NAME="Debian GNU/Linux 13 (trixie)"\nVERSION_ID="13"\nID=debian\n' >"$tmp/debian-13"
printf 'PRETTY_NAME="Ubuntu 24.04.1 LTS"\nVERSION_ID="24.04"\nID=ubuntu\nID_LIKE=debian\n' >"$tmp/ubuntu"
# A table of names of its own: Debian 13 names one package otherwise and
# lacks another.
printf 'name     12       13\nwine64   wine64   wine\nrpm      rpm      -\nrpmlint  rpmlint  -\n' >"$tmp/names"

failures=0
# uid, missing packages, legs, expected status, expected apt-get calls,
# expected text on standard output and standard error ('' for none). OS
# names the os-release (debian-12 unless set), NAMES a table of names, ABSENT
# the packages the release's lists lack, REMOVES those an install would remove.
check() {
  local name="$1" uid="$2" missing="$3" legs="$4" status="$5" calls="$6" said="$7"
  : >"$tmp/log"
  : >"$tmp/installed"
  FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$tmp/log" FAKE_INSTALLED="$tmp/installed" \
    FAKE_ABSENT="${ABSENT:-}" FAKE_REMOVES="${REMOVES:-}" VELMORICK_OS_RELEASE="$tmp/${OS:-debian-12}" \
    VELMORICK_PACKAGE_NAMES="${NAMES:-}" VELMORICK_INSTALL_LOCK="$tmp/lock" PATH="$tmp/bin:$PATH" \
    "$script" $legs >"$tmp/said" 2>&1
  local got=$?
  local ok=1
  [ "$got" -eq "$status" ] || { echo "  status $got, expected $status"; ok=0; }
  [ "$(cat "$tmp/log")" = "$calls" ] || { echo "  apt-get calls:"; cat "$tmp/log"; ok=0; }
  [ "$(cat "$tmp/said")" = "$said" ] || { echo "  output:"; cat "$tmp/said"; ok=0; }
  if [ "$ok" -eq 1 ]; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

inst='apt-get install -y -q --no-install-recommends'
check "nothing missing: no apt-get at all" 0 "" "" 0 "" ""
check "nothing missing, not root: no message" 1000 "" "" 0 "" ""
check "root: one update, one install of what is missing, the release named" 0 "wine64 cppcheck" "" 0 \
  "apt-get update -q
$inst cppcheck wine64" "Installing on Debian GNU/Linux 12 (bookworm): cppcheck wine64"
check "a package two legs need is installed once" 0 "googletest" "tests windows" 0 \
  "apt-get update -q
$inst googletest" "Installing on Debian GNU/Linux 12 (bookworm): googletest"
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
$inst $(sorted "$(compiler "$last")" qemu-user)" \
  "Installing on Debian GNU/Linux 12 (bookworm): $(sorted "$(compiler "$last")" qemu-user)"
check "a leg takes only its own packages" 0 "wine64" "tests" 0 "" ""
check "not root: the exact command, nothing installed" 1000 "wine64 in-no-leg" "" 1 "" \
  "These packages of Debian GNU/Linux 12 (bookworm) are missing: wine64
Install them, then run the same command again:
  sudo apt-get install -y --no-install-recommends wine64"
# The release leg takes a cross compiler from each row of the table.
check "the release leg: the cross compiler of every architecture of the table" 0 \
  "zip $(compiler "$second") $(compiler "$last")" "release" 0 \
  "apt-get update -q
$inst $(sorted zip "$(compiler "$second")" "$(compiler "$last")")" \
  "Installing on Debian GNU/Linux 12 (bookworm): $(sorted zip "$(compiler "$second")" "$(compiler "$last")")"
every=()
for arch in "${cross[@]}"; do every+=("$(compiler "$arch")"); done
check "not root: every missing cross compiler of the release named" 1000 "${every[*]}" "release" 1 "" \
  "These packages of Debian GNU/Linux 12 (bookworm) are missing: $(sorted "${every[@]}")
Install them, then run the same command again:
  sudo apt-get install -y --no-install-recommends $(sorted "${every[@]}")"
# The toolchain legs are those of this machine's Debian release.
toolchain_legs="$("${script%/*}/toolchains" names own here | sed -E 's/([^ ]+)/toolchain-\1/g')"
kernel_legs="$("$architectures" names cross kernel | sed -E 's/([^ ]+)/kernel-\1/g')"
check "an unknown leg" 0 "" "nonsense" 2 "" \
  "tools/install-packages: no leg called 'nonsense' (legs: build tests sanitize package analysis fuzz windows ${toolchain_legs:+$toolchain_legs }qemu ${cross[*]} ${kernel_legs:+$kernel_legs }fresh debian-13 docs release bench)"
# An architecture's leg builds and packages it; its full-system emulator is
# its kernel leg's alone.
kernel_arch="$("$architectures" names cross kernel | cut -d' ' -f1)"
emulator="$("$architectures" get "$kernel_arch" system)"
emulator="${emulator#*:}"
check "an architecture's leg: no full-system emulator" 0 "$emulator" "$kernel_arch" 0 "" ""
check "its kernel leg: the full-system emulator" 0 "$emulator" "kernel-$kernel_arch" 0 \
  "apt-get update -q
$inst $emulator" "Installing on Debian GNU/Linux 12 (bookworm): $emulator"

# Each release: the one found is named, and the table of names gives its
# own name for a package or says it has none.
OS=debian-13 check "Debian 13 found and named" 0 "googletest" "tests" 0 \
  "apt-get update -q
$inst googletest" "Installing on Debian GNU/Linux 13 (trixie): googletest"
NAMES="$tmp/names" check "Debian 12 takes its own column of the table" 0 "wine64" "windows" 0 \
  "apt-get update -q
$inst wine64" "Installing on Debian GNU/Linux 12 (bookworm): wine64"
OS=debian-13 NAMES="$tmp/names" check "Debian 13 installs its own name of a package" 0 "wine" "windows" 0 \
  "apt-get update -q
$inst wine" "Installing on Debian GNU/Linux 13 (trixie): wine"
OS=debian-13 NAMES="$tmp/names" check "Debian 13: packages it lacks, in a leg named, install nothing" 0 \
  "wine zip" "windows release" 1 "" \
  "Debian GNU/Linux 13 (trixie) has none of these packages, so their legs cannot run here:
  rpm (release)
  rpmlint (release)
Nothing was installed."
OS=debian-13 NAMES="$tmp/names" check "Debian 13, every leg: a leg it cannot run is left out, the rest installed" 0 \
  "wine rpm cppcheck" "" 0 \
  "apt-get update -q
$inst cppcheck wine" "tools/install-packages: Debian GNU/Linux 13 (trixie) has no rpm rpmlint: leg release left out
Installing on Debian GNU/Linux 13 (trixie): cppcheck wine"
OS=ubuntu NAMES="$tmp/names" check "another system: said first, the newest release's names taken" 0 \
  "wine" "windows" 0 "apt-get update -q
$inst wine" \
  "tools/install-packages: Ubuntu 24.04.1 LTS is not Debian 12 or 13: taking Debian 13's package names
Installing on Ubuntu 24.04.1 LTS: wine"
OS=ubuntu check "another system, not root: the note, then the command" 1000 "cmake" "build" 1 "" \
  "tools/install-packages: Ubuntu 24.04.1 LTS is not Debian 12 or 13: taking Debian 13's package names
These packages of Ubuntu 24.04.1 LTS are missing: cmake
Install them, then run the same command again:
  sudo apt-get install -y --no-install-recommends cmake"
OS=debian-13 ABSENT="clang-format-19" check "a package the release's lists lack: named with its leg, nothing installed" 0 \
  "clang-format-19 cppcheck" "analysis" 1 "apt-get update -q" \
  "Debian GNU/Linux 13 (trixie) has none of these packages, so their legs cannot run here:
  clang-format-19 (analysis)
Nothing was installed."
OS=debian-13 NAMES="$tmp/names" check "the list: the release, then each leg's packages by its names" 1000 "" \
  "--list build windows" 0 "" \
  "# Debian GNU/Linux 13 (trixie)
build: g++ cmake make
windows: g++-mingw-w64-x86-64-posix wine googletest zip unzip"
REMOVES="libc++-14-dev libc++1-14" check "an install that would remove packages: named, nothing installed" 0 \
  "wine64" "windows" 1 "apt-get update -q" \
  "Installing wine64 on Debian GNU/Linux 12 (bookworm) would remove these packages of this machine: libc++-14-dev libc++1-14
Nothing was installed. Remove them yourself if no one needs them, then run the same command again."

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
