#!/usr/bin/env bash
# The machine hooks are chosen when the program is built: a machine's file
# that names every hook compiles, one that leaves a hook out does not, and
# no source of the program declares a weak symbol, which a definition
# elsewhere would replace or, left out of the link, silently would not.
#
#   tests/platform/linux/machine_hooks_test.sh <c++> <src> <work>
set -euo pipefail
cxx="$1"
src="$2"
work="$3"
mkdir -p "$work"

machine_file() {
  cat <<CODE
#include "platform/linux/machine.h"
namespace velmorick {
std::uintptr_t stack_pointer(const void*) { return 0; }
constinit const machine_hooks this_machine{$1};
}  // namespace velmorick
CODE
}
compiles() {
  machine_file "$1" >"$work/machine_hooks.cpp"
  "$cxx" -std=c++20 -fsyntax-only -I "$src" "$work/machine_hooks.cpp" 2>"$work/machine_hooks.err"
}

status=0
if ! compiles "stack_pointer, no_alignment_check, no_unnamed_fault"; then
  echo "a machine naming every hook does not compile:"
  cat "$work/machine_hooks.err"
  status=1
fi
if compiles "stack_pointer, no_alignment_check"; then
  echo "a machine without its fault reader compiles"
  status=1
fi

weak="$(grep -rnE 'gnu::weak|__attribute__ *\(\( *weak|pragma +weak' "$src" || true)"
if [ -n "$weak" ]; then
  echo "weak symbols in the program's sources:"
  echo "$weak"
  status=1
fi
exit $status
