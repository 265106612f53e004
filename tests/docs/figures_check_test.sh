#!/usr/bin/env bash
# bench/figures compare against doctored copies of doc/performance.md, its
# data doc/performance.jsonl and its plot, and against doctored fresh runs:
# the page as it is agrees with its own data, a figure moved within its
# tolerance or a time moved at all still passes, and every other change
# fails. No benchmark runs: the page's data stands in for a fresh run's.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
for tool in python3 gnuplot; do
  command -v "$tool" >/dev/null || {
    echo "SKIPPED: the check of the figures needs $tool (tools/install-packages docs)"
    exit 77
  }
done
tmp="$(mktemp -d "${TMPDIR:-/tmp}/figures-check.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

# Changes a copy of a run's data: every argument is one change.
#   row=NAME:FIELD=EXPR   the row's field made by a Python expression over its value v
#   machine=KEY=EXPR      the same for a fact of the machine
#   drop=NAME             the row left out
#   extra=NAME            a row that no run has
#   sizes=1,16            only the rows of a run of these sizes
#   rehash                the run's hash made to fit the changed data
doctor() {  # data file, changes...
  python3 - "$root/bench" "$@" <<'EOF'
import json, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import rows as R
path, changes = sys.argv[2], sys.argv[3:]
machine, rows = R.read(path)
for change in changes:
    what, _, rest = change.partition("=")
    if what == "row":
        name, _, rest = rest.partition(":")
        field, _, expr = rest.partition("=")
        rows[name][field] = eval(expr, {"v": rows[name][field]})
    elif what == "machine":
        key, _, expr = rest.partition("=")
        machine[key] = eval(expr, {"v": machine[key]})
    elif what == "drop":
        del rows[rest]
    elif what == "extra":
        rows[rest] = dict(next(iter(rows.values())), name=rest)
    elif what == "sizes":
        sizes = [int(s) for s in rest.split(",")]
        keep = {s["name"] for s in R.blank_rows(sizes, machine.get("toolchains", []))}
        rows = {n: r for n, r in rows.items() if n in keep}
        machine["sizes_mib"] = sizes
with open(path, "w") as out:
    if "rehash" in changes:
        machine["run"] = R.run_id(machine, list(rows.values()))
    out.write(json.dumps({"machine": machine}) + "\n")
    for row in rows.values():
        out.write(json.dumps(row) + "\n")
EOF
}

# A fresh copy of the three files and a fresh run that is the page's data.
fresh_copy() {
  rm -rf "$tmp/doc" && mkdir -p "$tmp/doc"
  cp "$root/doc/performance.md" "$root/doc/performance.jsonl" "$root/doc/performance-scaling.svg" "$tmp/doc/"
  cp "$root/doc/performance.jsonl" "$tmp/fresh.jsonl"
}

failures=0
expect() {  # pass|fail, description: the check over the copy and the fresh run
  local got=fail
  "$root/bench/figures" compare "$tmp/fresh.jsonl" --page "$tmp/doc/performance.md" \
    --data "$tmp/doc/performance.jsonl" --plot "$tmp/doc/performance-scaling.svg" >"$tmp/out" 2>&1 && got=pass
  if [ "$got" = "$1" ]; then
    [ -z "${VERBOSE:-}" ] || sed "s/^/  /" "$tmp/out"
    echo "ok: $2"
  else
    echo "FAILED: $2 (the check gave $got)"
    sed 's/^/  /' "$tmp/out"
    failures=$((failures + 1))
  fi
}

# The page's own table and plot made afresh from its data, changed so.
rewrite_page() {
  "$root/bench/figures" write "$tmp/doc/performance.jsonl" --page "$tmp/doc/performance.md" \
    --data "$tmp/doc/performance.jsonl" --plot "$tmp/doc/performance-scaling.svg" >/dev/null
}

empty='complete run, instructions, empty environment'
as_is='complete run, instructions'

fresh_copy
expect pass "the page as it is"

# --- a fresh run against the page, by row name --------------------------------
fresh_copy && doctor "$tmp/fresh.jsonl" sizes=1
expect pass "a fresh run of the 1 MiB inputs only"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$empty:value=int(v * 1.005)"
expect pass "an empty-environment count moved by 0.5 %"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$empty:value=int(v * 1.02)"
expect fail "an empty-environment count moved by 2 %"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$as_is:value=int(v * 1.2)"
expect fail "a count in the run's environment moved by 20 %"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$as_is:value=int(v * 1.2)" "machine=environment=v + 999"
expect pass "a count in the run's environment moved by 20 %, the run in another environment"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$empty:value=int(v * 1.02)" "machine=environment=v + 999"
expect fail "an empty-environment count moved by 2 %, the run in another environment"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=complete run, writes to standard output:value=v + 1"
expect fail "one write more"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=complete run, peak resident memory:value=int(v * 1.2)"
expect fail "peak memory moved by 20 %"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=1 mi blank lines, time:value=v * 3" \
  "row=1 mi blank lines, time, against the read loop:value=v * 3"
expect pass "a time three times as long"
# Within the ratio's tolerance of the page's, but above the target.
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$as_is, against the floor:value=1.26"
expect fail "a verdict changed"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$as_is, against the floor:target={'at_most': 1.5}"
expect fail "a target changed"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=$empty:tolerance={'relative': 0.5}"
expect fail "a tolerance changed"
fresh_copy && doctor "$tmp/fresh.jsonl" "drop=complete run, system calls"
expect fail "a row left out of the fresh run"
fresh_copy && doctor "$tmp/fresh.jsonl" "extra=complete run, a new count"
expect fail "a row of the fresh run that the page lacks"

# A fresh run of another compiler (another Debian release) is another
# program: its values are not the page's, its verdicts must hold.
other='machine=compiler=v.replace("12.2.0", "14.2.0")'
fresh_copy && doctor "$tmp/fresh.jsonl" "$other" "row=$empty:value=int(v * 1.5)" "row=$as_is:value=int(v * 0.7)"
expect pass "another compiler's run: counts far from the page's"
fresh_copy && doctor "$tmp/fresh.jsonl" "$other" "row=complete run, instructions, against the floor:value=1.3"
expect fail "another compiler's run: a target missed"
fresh_copy && doctor "$tmp/fresh.jsonl" "row=complete run, instructions, against the floor:value=1.3"
expect fail "the same compiler's run: a ratio far from the page's"
by() { echo "complete run, instructions, built by $1${2:-}"; }
toolchains_swapped() {  # the fresh run without the page's first toolchain, with one the page lacks
  local gone new=clang-99
  gone="$(python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())["machine"]["toolchains"][0])' \
    "$tmp/fresh.jsonl")"
  doctor "$tmp/fresh.jsonl" "$@" "machine=toolchains=[t for t in v if t != '$gone'] + ['$new']" \
    "drop=$(by "$gone")" "drop=$(by "$gone" ", floor")" "drop=$(by "$gone" ", against the floor")" \
    "extra=$(by $new)" "extra=$(by $new ", floor")" "extra=$(by $new ", against the floor")"
}
fresh_copy && toolchains_swapped "$other"
expect pass "another compiler's run: the rows of the toolchains both runs have"
fresh_copy && toolchains_swapped
expect fail "the same compiler's run with other toolchains"

# --- the page, its data and its plot: one run ----------------------------------
fresh_copy && sed -i "s/^\(instructions, empty environment  *\)[0-9]*/\1 12345/" "$tmp/doc/performance.md"
expect fail "a figure of the page's table changed"
fresh_copy && doctor "$tmp/doc/performance.jsonl" "row=$empty:value=v + 1"
expect fail "a value of the page's data changed"
fresh_copy && doctor "$tmp/doc/performance.jsonl" "row=$empty:value=v + 1" rehash
expect fail "a value of the page's data changed, its hash made to fit"
fresh_copy && doctor "$tmp/doc/performance.jsonl" "row=$empty:value=v + 1" rehash && rewrite_page
expect pass "a value within its tolerance, and the page and plot made afresh from it"
fresh_copy && doctor "$tmp/doc/performance.jsonl" "row=$empty:tolerance={'relative': 0.5}" rehash && rewrite_page
expect fail "a tolerance of the page's data loosened, the page and plot made afresh"
fresh_copy && doctor "$tmp/doc/performance.jsonl" "drop=complete run, system calls" rehash
expect fail "a row left out of the page's data, its hash made to fit"
fresh_copy && doctor "$tmp/doc/performance.jsonl" "row=256 mi blank lines, time:value=v * 2" rehash &&
  rewrite_page && cp "$root/doc/performance-scaling.svg" "$tmp/doc/"
expect fail "the plot of another run"
# The first point of a line of the plot moved by a pixel.
fresh_copy && python3 - "$tmp/doc/performance-scaling.svg" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
doctored = re.sub(r"(<path[^>]* d='M)(\d+)", lambda m: m.group(1) + str(int(m.group(2)) + 1), text, count=1)
assert doctored != text
open(sys.argv[1], "w").write(doctored)
EOF
# Only the gnuplot that drew the plot writes its bytes again; another one's
# check holds the plot to its data by the script the plot carries.
if [ "$(gnuplot --version | sed -n 's/^gnuplot \(.*\)/\1/p')" = \
  "$(sed -n 's/^<desc>Produced by GNUPLOT \(.*[^ ]\) *<\/desc>$/\1/p' "$root/doc/performance-scaling.svg")" ]; then
  expect fail "a point of the plot moved"
else
  expect pass "a point of the plot moved, where another gnuplot drew it"
fi
# The plot's script says another figure than its data.
fresh_copy && python3 - "$tmp/doc/performance-scaling.svg" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
doctored = re.sub(r"(<metadata[^>]*>.*?\n[0-9.]+ )([0-9]+)", lambda m: m.group(1) + str(int(m.group(2)) + 1), text,
                  count=1, flags=re.S)
assert doctored != text
open(sys.argv[1], "w").write(doctored)
EOF
expect fail "the plot's script drawn from other figures"
fresh_copy && sed -i '/<metadata/,/<\/metadata>/d' "$tmp/doc/performance-scaling.svg"
expect fail "a plot that does not say what it was drawn from"
fresh_copy && sed -i '/(performance-scaling.svg)/d' "$tmp/doc/performance.md"
expect fail "the page no longer shows the plot"
fresh_copy
count="$(python3 -c 'import json, sys
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r.get("name") == sys.argv[2]: print(format(r["value"], ","))' "$tmp/doc/performance.jsonl" "$empty")"
# with a thousands comma, as prose writes it
printf 'An empty environment costs %s instructions.\n' "$count" >>"$tmp/doc/performance.md"
expect fail "the prose repeats a figure of the table"

[ "$failures" -eq 0 ]
