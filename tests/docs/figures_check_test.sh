#!/usr/bin/env bash
# bench/figures against doctored copies of doc/performance.md: the page's
# own table agrees with itself, a figure moved within its tolerance or a
# time moved at all still passes, and every other change fails. No
# benchmark runs: the copy's table stands in for a fresh run's.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/figures-check.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

awk '/^## Figures$/ { inside = 1 } inside && /^```/ { fence++; next } inside && fence == 1' \
  "$root/doc/performance.md" >"$tmp/run.txt"
[ -s "$tmp/run.txt" ] || { echo "FAILED: doc/performance.md has no table under '## Figures'"; exit 1; }

# The page with the cell-th cell of the row called name (its first 44
# characters) made by the awk expression over its value v.
doctor() {  # name cell expression
  awk -v name="$1" -v cell="$2" '
    function trimmed(s) { sub(/ +$/, "", s); return s }
    trimmed(substr($0, 1, 44)) == name && !done {
      rest = substr($0, 45); n = split(rest, t, / +/)
      v = t[cell + 1]; suffix = v; sub(/^[-0-9.]+/, "", suffix); v += 0
      t[cell + 1] = ('"$3"') suffix
      line = substr($0, 1, 44); for (i = 2; i <= n; i++) line = line " " t[i]
      print line; done = 1; next
    }
    { print }' "$root/doc/performance.md"
}

failures=0
expect() {  # pass|fail, description[, the run's table]; the doctored page on standard input
  cat >"$tmp/page.md"
  local got=fail
  VELMORICK_PERFORMANCE_PAGE="$tmp/page.md" "$root/bench/figures" compare "${3:-$tmp/run.txt}" >"$tmp/out" 2>&1 &&
    got=pass
  if [ "$got" = "$1" ]; then
    [ -z "${VERBOSE:-}" ] || sed "s/^/  /" "$tmp/out"
    echo "ok: $2"
  else
    echo "FAILED: $2 (the check gave $got)"
    sed 's/^/  /' "$tmp/out"
    failures=$((failures + 1))
  fi
}

figure() {  # name cell: the figure on the page
  awk -v name="$1" -v cell="$2" 'substr($0, 1, 44) ~ "^" name { split(substr($0, 45), t, / +/); print t[cell + 1]; exit }' \
    "$tmp/run.txt"
}

expect pass "the page as it is" <"$root/doc/performance.md"
expect pass "an empty-environment count moved by 0.5 %" < <(doctor "instructions, empty environment" 1 "int(v * 1.005)")
expect fail "an empty-environment count moved by 2 %" < <(doctor "instructions, empty environment" 1 "int(v * 1.02)")
expect fail "a count in the run's environment moved by 20 %" < <(doctor "instructions (callgrind)" 2 "int(v * 1.2)")
# A run in an environment of another size: its counts there are not compared, the rest is.
sed -E 's/(; environment: )[0-9]+/\1999/' "$tmp/run.txt" >"$tmp/run_elsewhere.txt"
expect pass "a count in the run's environment moved by 20 %, the run in another environment" \
  "$tmp/run_elsewhere.txt" < <(doctor "instructions (callgrind)" 2 "int(v * 1.2)")
expect fail "an empty-environment count moved by 2 %, the run in another environment" \
  "$tmp/run_elsewhere.txt" < <(doctor "instructions, empty environment" 1 "int(v * 1.02)")
expect fail "one write more" < <(doctor "writes to standard output (same chunks)" 1 "v + 1")
expect fail "peak memory moved by 20 %" < <(doctor "peak resident memory, kB (time -v)" 1 "int(v * 1.2)")
expect pass "a time three times as long" < <(doctor "1 Mi blank lines, then 7" 1 "sprintf(\"%.3f\", v * 3)")
expect fail "a verdict changed" < <(sed 's/^\(reads of standard input, from a file .*\)PASS$/\1FAIL/' "$root/doc/performance.md")
expect fail "a target changed" < <(sed 's/^\(instructions (callgrind) .*\)<= 1.25x/\1<= 1.5x /' "$root/doc/performance.md")
expect fail "a row left out" < <(grep -v '^system calls in all' "$root/doc/performance.md")
count="$(figure "instructions, empty environment" 1)"
expect fail "the prose repeats a figure of the table" < <(
  cat "$root/doc/performance.md"
  # with a thousands comma, as prose writes it
  printf 'An empty environment costs %s instructions.\n' "$(echo "$count" | sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta')"
)

[ "$failures" -eq 0 ]
