#!/usr/bin/env bash
# The readers of cmake/'s tables (tools/architectures, tools/toolchains)
# over small tables of their own: every query each documents in its
# header, with its answer; a question a table has no answer to; a row a
# field short. This machine's architecture comes from a fake dpkg.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/table-readers.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tree/tools" "$tmp/tree/cmake" "$tmp/bin"
cp "$root/tools/architectures" "$root/tools/toolchains" "$root/tools/table.sh" "$tmp/tree/tools/"
printf '#!/bin/sh\necho "$FAKE_ARCH"\n' >"$tmp/bin/dpkg" && chmod +x "$tmp/bin/dpkg"
tab() { tr ';' '\t'; }
tab >"$tmp/tree/cmake/architectures.tsv" <<'TABLE'
# A comment, then the header.
arch;processors;pointer;machine;qemu;unit_tests;kernel;rpm
home;hx|hy;8;hx;-;no;-;hx
wide;wa|wb;8;wa;wa;yes;linux-image-wide;-
narrow;wa|n;4;n;n;no;linux-image-wide:wide;n7
TABLE
tab >"$tmp/tree/cmake/toolchains.tsv" <<'TABLE'
name;debian;cc;target;release;leg
gcc;12;gcc;native;yes;check-release
clang;12;clang;native;no;check-toolchain-clang
mingw;13;gcc;windows;yes;check-toolchain-mingw
TABLE
echo 12.5 >"$tmp/debian_version"

failed=0
tested=""
# A query, its status and its output (standard error when it fails), the
# expected output a pattern of [[ == ]].
own=home
expect() {  # reader, status, expected output, arguments...
  local reader="$1" status="$2" expected="$3" out got
  shift 3
  tested="$tested $reader:$1"
  out="$(PATH="$tmp/bin:$PATH" FAKE_ARCH="$own" VELMORICK_DEBIAN_VERSION_FILE="$tmp/debian_version" \
    "$tmp/tree/tools/$reader" "$@" 2>&1)"
  got=$?
  # shellcheck disable=SC2053 # the expected output is a pattern
  if [ "$got" != "$status" ] || [[ $out != $expected ]]; then
    echo "FAILED: tools/$reader $*: status $got, '$out'; expected $status, '$expected'"
    failed=1
  fi
}
t=$'\t'

expect architectures 0 "home wide narrow" names
expect architectures 0 "wide narrow" names cross
expect architectures 0 "wide" names cross unit_tests
expect architectures 0 "wide narrow" names kernel
expect architectures 2 "tools/architectures: no filter called big" names big
expect architectures 0 $'linux-image-wide:wide\nn7' get narrow kernel rpm
expect architectures 2 "tools/architectures: no architecture called tall" get tall rpm
expect architectures 2 "tools/architectures: no field called colour" get wide colour
expect architectures 0 "wide" find wa 8
expect architectures 0 $'narrow\nn' find wa 4 arch machine
expect architectures 2 $'tools/architectures: no fault handler for the processor wb with 4-byte pointers; the supported processors are:\n  hx, hy with 8-byte pointers (hx)\n  wa, wb with 8-byte pointers (wa)\n  wa, n with 4-byte pointers (n)' find wb 4
expect architectures 0 "home${t}-${t}hx"$'\n'"wide${t}wa${t}-"$'\n'"narrow${t}n${t}n7" column arch qemu rpm
expect architectures 0 "home" own
own=other
expect architectures 2 "tools/architectures: this machine is other, which is no architecture of the table" own
expect architectures 2 "usage: tools/architectures *" column
expect architectures 2 "usage: tools/architectures *" own extra

expect toolchains 0 "gcc clang mingw" names
expect toolchains 0 "clang mingw" names own
expect toolchains 0 "gcc clang" names here
expect toolchains 0 "gcc mingw" names release
expect toolchains 0 "gcc clang" names native
expect toolchains 0 "clang" names own here native
expect toolchains 2 "tools/toolchains: no filter called far" names far
expect toolchains 0 "windows" get mingw target
expect toolchains 2 "tools/toolchains: no toolchain called icc" get icc cc
expect toolchains 2 "tools/toolchains: no field called colour" get gcc colour
expect toolchains 2 "usage: tools/toolchains get NAME FIELD" get gcc

# Every query a reader's header documents is asked above.
for reader in architectures toolchains; do
  for query in $(sed -n "s|^#   tools/$reader \([a-z_]*\).*|\1|p" "$root/tools/$reader"); do
    case "$tested " in *" $reader:$query "*) ;; *) echo "FAILED: tools/$reader $query is documented, not tested"; failed=1 ;; esac
  done
done

# A row a field short stops both readers, whatever the question.
sed -i 's/^wide\twa|wb\t/wide\t/' "$tmp/tree/cmake/architectures.tsv"
expect architectures 2 "tools/architectures: cmake/architectures.tsv: the row of wide has 7 fields, the header 8" names
expect architectures 2 "tools/architectures: cmake/architectures.tsv: the row of wide has 7 fields, the header 8" get home rpm
sed -i 's/^clang\t12\t/clang\t/' "$tmp/tree/cmake/toolchains.tsv"
expect toolchains 2 "tools/toolchains: cmake/toolchains.tsv: the row of clang has 5 fields, the header 6" names
expect toolchains 2 "tools/toolchains: cmake/toolchains.tsv: the row of clang has 5 fields, the header 6" get gcc cc

[ "$failed" = 0 ] && echo "the table readers answer every documented query"
exit "$failed"
