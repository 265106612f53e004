#!/usr/bin/env bash
# tools/debian-archive over apt sources of its own (APT_CONFIG points apt at
# them): the archive and the security archive of the machine's release, in
# either format, at any mirror; a source of another suite, of source
# packages alone or of another component is not taken; none, or a machine
# that names no release, is said and fails.
set -uo pipefail

script="$(cd "$(dirname "$0")/../.." && pwd)/tools/debian-archive"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/debian-archive.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/parts"
printf 'Dir::Etc::SourceList "%s/sources.list";\nDir::Etc::SourceParts "%s/parts";\n' "$tmp" "$tmp" >"$tmp/apt.conf"
printf 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nVERSION_CODENAME=bookworm\n' >"$tmp/debian-12"
printf 'PRETTY_NAME="Debian GNU/Linux trixie/sid"\n' >"$tmp/no-codename"

failures=0
# name, os-release, one-line sources, deb822 sources, question, expected
# status, expected standard output, expected first words of standard error.
check() {
  local name="$1" os="$2" list="$3" deb822="$4" question="$5" status="$6" out="$7" err="$8"
  printf '%b' "$list" >"$tmp/sources.list"
  rm -f "$tmp/parts/"*
  [ -z "$deb822" ] || printf '%b' "$deb822" >"$tmp/parts/machine.sources"
  APT_CONFIG="$tmp/apt.conf" VELMORICK_OS_RELEASE="$tmp/$os" "$script" "$question" >"$tmp/out" 2>"$tmp/err"
  local got=$? ok=1
  [ "$got" -eq "$status" ] || { echo "  status $got, expected $status"; ok=0; }
  [ "$(cat "$tmp/out")" = "$out" ] || { echo "  output: $(cat "$tmp/out")"; ok=0; }
  case "$(cat "$tmp/err")" in "$err"*) ;; *) echo "  errors: $(cat "$tmp/err")"; ok=0 ;; esac
  if [ "$ok" -eq 1 ]; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

main='deb http://mirror.example/debian bookworm main\n'
security='Types: deb\nURIs: http://proxy.example:3142/debian-security\nSuites: bookworm-security\nComponents: main contrib\n'
none="tools/debian-archive: none of this machine's apt sources gives"
check "the archive from a one-line source" debian-12 "$main" "$security" archive 0 "http://mirror.example/debian/" ""
check "the security archive from a deb822 source, at a proxy" debian-12 "$main" "$security" security 0 \
  "http://proxy.example:3142/debian-security/" ""
check "the first source of the release wins" debian-12 \
  "deb http://first.example/debian bookworm-updates main\ndeb http://second.example/debian bookworm main\ndeb http://third.example/debian bookworm main\n" \
  "" archive 0 "http://second.example/debian/" ""
check "another release's suite is not this one's" debian-12 "deb http://mirror.example/debian trixie main\n" "" archive 1 \
  "" "$none Debian's archive: no suite bookworm with"
check "source packages alone are not an archive of packages" debian-12 "deb-src http://mirror.example/debian bookworm main\n" \
  "" archive 1 "" "$none Debian's archive"
check "another component alone is not main" debian-12 "deb http://mirror.example/debian bookworm contrib\n" "" archive 1 \
  "" "$none Debian's archive"
check "no security source: said, not guessed" debian-12 "$main" "" security 1 "" \
  "$none Debian's security archive: no suite bookworm-security with"
check "no source at all" debian-12 "" "" archive 1 "" "$none Debian's archive"
check "a machine that names no release" no-codename "$main" "" archive 1 "" \
  "tools/debian-archive: $tmp/no-codename names no release"
check "a question it has no answer to" debian-12 "$main" "" mirror 2 "" "usage: tools/debian-archive archive|security"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "every case passed"
