/*
 * Maps a fault name to the fault itself: the names handled here come first, and others pass to the
 * processor's function, then the platform's.
 */
#include "commit_fault.h"

namespace velmorick::testing {

namespace {

volatile bool keep_recursing = true;

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  // Reading frame after the call keeps each level's kilobyte on the stack.
  if (keep_recursing) return recurse(depth + 1) + frame[0];
  return frame[0];
}

}  // namespace

void commit_fault(std::string_view name) {
  if (name == "null_read") {
    const void* volatile null = nullptr;
    load_word(null);
  } else if (name == "guarded_read") {
    load_word(guarded_page());
  } else if (name == "stack_overflow") {
    recurse(0);
  }
  commit_machine_fault(name);
  commit_platform_fault(name);
}

}  // namespace velmorick::testing
