#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace velmorick::fuzzing {

// Reports a finding with the input it concerns, printable bytes as they
// are and the others escaped, then stops the fuzzer so that it keeps the
// input.
[[noreturn]] inline void report_finding(const char* target, const char* what, const char* label,
                                        std::string_view bytes) {
  std::fprintf(stderr, "%s finding: %s\n%s (%zu bytes): \"", target, what, label, bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      std::fputc(byte, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", byte);
    }
  }
  std::fputs("\"\n", stderr);
  std::abort();
}

}  // namespace velmorick::fuzzing
