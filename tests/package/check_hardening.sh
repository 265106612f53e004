#!/usr/bin/env bash
# Checks that a built Linux program carries the hardening it was built
# with, from its ELF headers: static (no interpreter, no library needed),
# a non-executable stack, a read-only segment after relocation
# (GNU_RELRO), linked as its own toolchain can link it (-static-pie where
# its C library has the start file of one, rcrt1.o, else -static: the
# build's link probe must have found the same), and, where the build
# linked it -static-pie, position-independent (PIE) with every relocation
# done at start (BIND_NOW). The
# program may be stripped, as the packaged one is; the build folder it came
# from shows the rest: every object of the program's own code compiled
# with the stack protector and _FORTIFY_SOURCE, and the stack protector's
# check called from them. Last, the program is held to its link's row of
# the table in doc/packaging.md ("Hardened"): each yes or no there must be
# what its headers, its property note (IBT, SHSTK) and its compiles show,
# both ways; and -fcf-protection is on its compiles where it is x86-64's.
#
#   tests/package/check_hardening.sh <program> <build folder>
# shellcheck source=tests/package/checks.sh
. "$(dirname "$0")/checks.sh" "$2"
program="$1"

readelf -hlW "$program" >"$tmp/headers" 2>&1 || {
  cat "$tmp/headers"
  exit 1
}
readelf -dW "$program" >"$tmp/dynamic" 2>&1

static_pie=no
grep -q '^VELMORICK_HARDENING_LINK_FLAGS:INTERNAL=.*-static-pie' "$build/CMakeCache.txt" && static_pie=yes
# The link the build's probe chose is the one its toolchain gives: its
# compiler finds the C library's rcrt1.o exactly where it can link
# -static-pie. Each release's compilers answer for themselves (Debian 13's
# C library has the file on architectures where Debian 12's has not).
compiler="$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)"
link_is_the_toolchains() {
  local link=static expected=static start_file
  [ "$static_pie" = yes ] && link=static-pie
  start_file="$("$compiler" -print-file-name=rcrt1.o)" || return 1
  [ "$start_file" != rcrt1.o ] && [ -e "$start_file" ] && expected=static-pie
  echo "$compiler: rcrt1.o ${start_file/#rcrt1.o/not found}"
  [ "$link" = "$expected" ] || { echo "linked $link; its toolchain links $expected"; return 1; }
}

segment() {  # program header type, then its flags exactly (RW, R, ...)
  local flags
  grep -E "^ +$1 " "$tmp/headers" || { echo "no $1 segment"; return 1; }
  # The flags stand between the six fields before them and the alignment.
  flags="$(grep -E "^ +$1 " "$tmp/headers" | awk '{ $1 = $2 = $3 = $4 = $5 = $6 = $NF = ""; gsub(/ /, ""); print }')"
  [ "$flags" = "$2" ] || { echo "flags $flags, not $2"; return 1; }
}
no_segment() { ! grep -E "^ +$1 " "$tmp/headers"; }
no_library_needed() { ! grep -F '(NEEDED)' "$tmp/dynamic"; }
file_type_is() { grep -E "^ +Type: +$1 " "$tmp/headers"; }
dynamic_flag() { grep -E "\\((FLAGS|FLAGS_1)\\) +(Flags: )?.*\\<$1\\>" "$tmp/dynamic"; }

check "linked as its toolchain can link it (static-pie where its C library has rcrt1.o)" link_is_the_toolchains
check "static: no program interpreter" no_segment INTERP
check "static: no library needed" no_library_needed
check "non-executable stack (GNU_STACK RW)" segment GNU_STACK RW
check "read-only after relocation (GNU_RELRO)" segment GNU_RELRO R
if [ "$static_pie" = yes ]; then
  check "position-independent (ELF type DYN)" file_type_is DYN
  check "position-independent (FLAGS_1 PIE)" dynamic_flag PIE
  check "relocated at start (BIND_NOW)" dynamic_flag BIND_NOW
else
  echo "note: the build has no -static-pie: static, not position-independent"
  check "static, not position-independent (ELF type EXEC)" file_type_is EXEC
fi

# The program's own objects: the library of everything but the entry
# routine, the heap and the last-chance handler, and those three.
objects=()
while IFS= read -r -d '' o; do objects+=("$o"); done < <(find "$build/src" -name '*.o' -print0)
every_compile_has() {  # flag: in the compile flags of every target of the program
  local flags found=0
  for flags in "$build"/src/CMakeFiles/*/flags.make; do
    found=1
    grep -E "^CXX_FLAGS = .* $1( |\$)" "$flags" >/dev/null || { echo "not in $flags"; return 1; }
  done
  [ "$found" -eq 1 ]
}
# With link-time optimisation the objects hold no code, only the
# compiler's intermediate form: then the program's own functions, in the
# build's unstripped program, are read instead.
objdump_tool="$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$build/CMakeCache.txt")"
calls_stack_check() {
  local o n=0
  for o in "${objects[@]}"; do
    nm -u "$o" 2>/dev/null | grep -qw __stack_chk_fail && n=$((n + 1))
  done
  echo "$n of ${#objects[@]} objects call __stack_chk_fail"
  [ "$n" -gt 0 ] && return 0
  # MIPS calls it through the global offset table (jalr $t9), a call the
  # disassembly cannot name: there the compile flags above stand for it.
  if readelf -h "$program" | grep -q 'Machine: *MIPS'; then
    echo "MIPS: the call goes through the global offset table, which the disassembly does not name"
    return 0
  fi
  "${objdump_tool:-objdump}" -d -C --no-show-raw-insn "$build/src/velmorick" | awk '
    /^[0-9a-f]+ <.*>:$/ { own = index($0, "velmorick::") > 0 }
    own && /<__stack_chk_fail(@plt)?(\+0x[0-9a-f]+)?>/ { n++ }
    END { print n + 0 " calls in the linked program'"'"'s own functions"; exit !(n > 0) }'
}
check "the program's objects are built" test "${#objects[@]}" -gt 0
check "every compile: -fstack-protector-strong" every_compile_has -fstack-protector-strong
check "every compile: -D_FORTIFY_SOURCE" every_compile_has '-D_FORTIFY_SOURCE=[1-3]'
check "the stack protector's check is called" calls_stack_check

# --- The page's row ------------------------------------------------------------

readelf -nW "$program" >"$tmp/notes" 2>&1
arch="$(sed -n 's/^VELMORICK_DEB_ARCHITECTURE:[A-Z]*=//p' "$build/CMakeCache.txt")"
link=static
[ "$static_pie" = yes ] && link=static-pie
# The row of the program's link, one cell a line, backquotes dropped.
awk -v link="$link" '/^### Hardened/ { on = 1; next } on && /^#/ { on = 0 }
  on && /^\| / { n = split($0, cell, "|"); gsub(/^ +| +$|`/, "", cell[2])
    if (cell[2] == link) { for (i = 3; i < n; i++) { gsub(/^ +| +$|`/, "", cell[i]); print cell[i] }; exit } }' \
  "$root/doc/packaging.md" >"$tmp/row"
said() { sed -n "$1p" "$tmp/row" | cut -d' ' -f1; }  # the row's cell after the link, its first word
shown() { if "$@" >/dev/null 2>&1; then echo yes; else echo no; fi; }
row_matches() {
  local what pie clash cet
  [ "$(wc -l <"$tmp/row")" -eq 3 ] || { echo "no row of four cells for $link in doc/packaging.md"; return 1; }
  pie="$(shown sh -c "grep -Eq '^ +Type: +DYN ' '$tmp/headers' && grep -Eq 'FLAGS_1.*\<PIE\>' '$tmp/dynamic' && grep -Eq '\<BIND_NOW\>' '$tmp/dynamic'")"
  clash="$(shown every_compile_has -fstack-clash-protection)"
  cet="$(shown grep -q 'x86 feature: IBT, SHSTK' "$tmp/notes")"
  local bad=0 i=1
  for what in "PIE, BIND_NOW:$pie" "-fstack-clash-protection:$clash" "IBT, SHSTK:$cet"; do
    if [ "$(said "$i")" != "${what##*:}" ]; then
      echo "$arch ($link), ${what%:*}: the page says $(said "$i"), the program shows ${what##*:}"
      bad=1
    fi
    i=$((i + 1))
  done
  [ "$bad" -eq 0 ] && echo "$arch ($link): $(tr '\n' ';' <"$tmp/row")"
}
# The page: -fcf-protection on x86-64 alone.
cf_on_x86_64_alone() {
  local x86_64=no
  grep -q 'Machine: *Advanced Micro Devices X86-64' "$tmp/headers" && x86_64=yes
  [ "$(shown every_compile_has -fcf-protection)" = "$x86_64" ]
}
check "-fcf-protection on every compile where the program is x86-64's, and only there" cf_on_x86_64_alone
check "the program is what its row of doc/packaging.md says ($arch)" row_matches

tally "hardening of $(basename "$program")"
