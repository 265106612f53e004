# shellcheck shell=bash
# What the shell checks share: a temporary folder, `check` and its tally,
# and the runs that a built program must give byte for byte.
#   . tests/support/checks.sh
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/velmorick-check.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

passed=0
failed=0
check() {  # description, then the command that must succeed
  local what="$1"
  shift
  if "$@" >"$tmp/check.out" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    sed 's/^/  /' "$tmp/check.out"
  fi
}

tally() {  # name of the check: prints the tally, fails when a check did
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# The complete run's bytes, from the same text the end-to-end tests use,
# and a run that stops at a letter where the first value is expected: the
# introduction and the first prompt, then the report.
if ! printf '#include "golden.h"\n#include <cstdio>\nint main() { return std::fputs(golden_run, stdout) < 0; }\n' |
  c++ -std=c++20 -I "$root/tests/support" -x c++ - -o "$tmp/golden" || ! "$tmp/golden" >"$tmp/complete.out"; then
  echo "cannot make the expected output" >&2
  exit 1
fi
printf '5\n3\n9\n3\n-2\n7\n0\n' >"$tmp/complete.in"
: >"$tmp/complete.err"
head -n 2 "$tmp/complete.out" >"$tmp/bad.out"
printf 'x\n' >"$tmp/bad.in"
printf '\nraised QEL.IO_EXCEPTIONS.DATA_ERROR : a-tiinio:89 instantiated at a-inteio:18\n' >"$tmp/bad.err"

# run (complete or bad), exit status, then the command: its standard output,
# standard error and status are the run's, byte for byte.
gives_run() {
  local run="$1" status="$2" got
  shift 2
  "$@" <"$tmp/$run.in" >"$tmp/got.out" 2>"$tmp/got.err"
  got=$?
  [ "$got" -eq "$status" ] || { echo "exit status $got, not $status"; cat "$tmp/got.err"; return 1; }
  cmp "$tmp/$run.out" "$tmp/got.out" && cmp "$tmp/$run.err" "$tmp/got.err"
}
complete_run() { gives_run complete 0 "$@"; }
bad_input_run() { gives_run bad 1 "$@"; }

# Mount namespaces with private propagation need / to be a mount point,
# which it is not in a plain chroot: the check that needs them stops at once
# and says how to enter such a root instead.
needs_private_mounts() {  # name of the check
  unshare --mount --propagation private true 2>/dev/null && return 0
  echo "$1: FAILED: this check makes mount namespaces of its own, and / is not a mount point here" \
    "(a plain chroot?). Bind-mount the root onto itself (mount --bind ROOT ROOT) and enter it again."
  exit 1
}

# Runs a command with no descriptor open but standard input, output and
# error. mmdebstrap hands apt a descriptor of its own, the lowest free one,
# and names it in a command of /bin/sh, which takes none above 9 when
# that is dash: descriptors a caller (a lock, make, a terminal) left open
# would push it past.
with_standard_fds_only() {
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd="${fd##*/}"
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    exec "$@"
  )
}
