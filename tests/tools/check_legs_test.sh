#!/usr/bin/env bash
# `make check` with its legs replaced by stubs, two of which fail: every leg
# still runs, each says how it ended, the summary names every leg in order
# with its verdict, and make fails; with every stub passing, it passes.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/check-legs.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/legs.mk" <<'STUB'
check-%:
	@echo "$@" >>$(RAN); case " $(FAIL) " in *" $* "*) exit 3 ;; esac
STUB
stub_check() {  # the legs that fail
  : >"$tmp/ran"
  env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -C "$root" --no-print-directory check INSTALL_PACKAGES=true LEG_VERDICTS="$tmp/verdicts" \
    leg_make="make -f $tmp/legs.mk RAN=$tmp/ran FAIL='$*'" >"$tmp/out" 2>&1
}

failed=0
fail() { echo "FAILED: $*"; sed 's/^/  /' "$tmp/out"; failed=1; }

legs="$(sed -n 's/^check-legs: //p' "$root/Makefile" | tr ' ' '\n' | sed -n 's/^leg-/check-/p')"
count="$(echo "$legs" | wc -l)"

stub_check fuzz release && fail "make check passed with two legs failing"
[ "$(sort "$tmp/ran")" = "$(echo "$legs" | sort)" ] || fail "not every leg ran"
grep -qx 'make check-fuzz: FAILED in [0-9]* s (status 2)' "$tmp/out" || fail "the failed leg's own line"
grep -qx 'make check-signing: passed in [0-9]* s' "$tmp/out" || fail "a passed leg's own line"
summary="$(sed -n '/^make check, leg by leg:$/,$p' "$tmp/out" | sed -n 's/^  \(check-[^ ]*\) .*/\1/p')"
[ "$summary" = "$legs" ] || fail "the summary does not name every leg in the Makefile's order"
grep -Eq '^  check-release +FAILED in' "$tmp/out" || fail "the summary's line of a failed leg"
grep -qx "make check: 2 of $count legs did not pass" "$tmp/out" || fail "the summary's last line"

stub_check || fail "make check failed with every leg passing"
grep -qx 'make check: every leg passed' "$tmp/out" || fail "the summary of a passing run"

[ "$failed" -eq 0 ] && echo "make check: every leg runs and the summary names each"
exit "$failed"
