#pragma once

#include <cstdint>

#include "failure/fault_handler.h"

// What the POSIX fault handler needs of the processor it runs on. Each
// machine of cmake/architectures.tsv has a file of its own,
// machine_<machine>.cpp, that defines this_machine: every hook, each its
// own or one of the shared ones below. The hooks are chosen there, when the
// program is built: a machine that leaves one out does not compile.

namespace velmorick {

struct machine_hooks {
  // The stack pointer of the code that the signal interrupted, read from
  // the signal's context (the handler's third argument, a ucontext_t).
  using stack_pointer_hook = std::uintptr_t (*)(const void* signal_context);
  // Lets the failure path copy bytes without caring for alignment: where
  // the processor has an alignment-check flag that user code may set, it
  // is cleared.
  using alignment_hook = void (*)();
  // A fault whose signal does not name it, read from the interrupted
  // state: sets code (and, for an access violation, address) and returns
  // true, or returns false where the signal says all there is. `readable`
  // tells whether a byte may be read without faulting.
  using unnamed_fault_hook = bool (*)(int signo, int si_code, const void* signal_context,
                                      bool (*readable)(std::uintptr_t), fault_code& code,
                                      std::uintptr_t& address);

  constexpr machine_hooks(stack_pointer_hook stack_pointer, alignment_hook alignment,
                          unnamed_fault_hook unnamed_fault)
      : interrupted_stack_pointer(stack_pointer),
        clear_alignment_check(alignment),
        read_unnamed_fault(unnamed_fault) {}

  stack_pointer_hook interrupted_stack_pointer;
  alignment_hook clear_alignment_check;
  unnamed_fault_hook read_unnamed_fault;
};

// The machine's file defines it.
extern const machine_hooks this_machine;

// The hooks that most processors share (machine_defaults.cpp).
void no_alignment_check();
bool no_unnamed_fault(int signo, int si_code, const void* signal_context, bool (*readable)(std::uintptr_t),
                      fault_code& code, std::uintptr_t& address);

}  // namespace velmorick
