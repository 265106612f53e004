#!/usr/bin/env bash
# A program built with LLVM's C++ library holds the stand-in for the
# demangler (src/run/terminate_names_mangled.cpp) and not the demangler
# itself: neither its entry point nor any of its inner functions.
#
#   tests/run/no_demangler_test.sh <nm> <program>
set -euo pipefail
nm="$1"
program="$2"

symbols="$("$nm" --defined-only "$program")"
grep -q ' __wrap___cxa_demangle$' <<<"$symbols" || {
  echo "$program: no stand-in for the demangler"
  exit 1
}
demangler="$(grep -E ' (__cxa_demangle$|.*itanium_demangle)' <<<"$symbols" || true)"
if [ -n "$demangler" ]; then
  echo "$program: links the demangler, $(wc -l <<<"$demangler") of its symbols:"
  head -n 5 <<<"$demangler"
  exit 1
fi
echo "$program: no demangler"
