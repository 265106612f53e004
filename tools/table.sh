# shellcheck shell=bash
# The one way the tables of cmake/ are read, sourced by their readers
# (tools/architectures, tools/toolchains): a tab-separated table whose
# first line not a comment is its header.
#
#   read_table TABLE PROGRAM [AWK OPTIONS...]
#
# runs the awk PROGRAM, which defines start(), row() and finish(), over
# the table's rows, with col[NAME] the header's column of each name.
# fail(MESSAGE) gives the message on standard error, after the reader's
# name, and status 2. Every row is checked whole before any is answered: a
# row whose number of fields is not the header's gives no answer at all.
read_table() {
  local table="$1" program="$2"
  shift 2
  grep -v '^#' "$table" | awk -F'\t' -v reader="tools/$(basename "$0")" \
    -v table_name="cmake/$(basename "$table")" "$@" '
    function fail(message) { print reader ": " message > "/dev/stderr"; failed = 1; exit 2 }
    NR == 1 { width = NF; for (i = 1; i <= NF; i++) col[$i] = i; next }
    NF == 0 { next }
    NF != width { fail(table_name ": the row of " $1 " has " NF " fields, the header " width) }
    { rows[++count] = $0 }
    END {
      if (failed) exit 2
      start()
      for (r = 1; r <= count && !failed; r++) { $0 = rows[r]; row() }
      if (!failed) finish()
    }
    '"$program"
}

# The fields a query names, each checked to be a column: f[1..n].
# shellcheck disable=SC2034 # read by the awk programs that include it
table_fields='
  function take_fields(names) {
    n = split(names, f, " ")
    for (i = 1; i <= n; i++) if (!(f[i] in col)) fail("no field called " f[i])
  }'
