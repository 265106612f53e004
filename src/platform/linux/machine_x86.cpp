/*
 * Fills in the fault handler's hooks for both x86 widths; the saved stack pointer feeds its
 * stack-overflow test.
 */
#include <ucontext.h>

#include "platform/linux/machine.h"
#include "platform/x86_alignment_check.h"

// x86-64 and i386.

namespace velmorick {

namespace {

std::uintptr_t stack_pointer(const void* signal_context) {
  const auto* context = static_cast<const ucontext_t*>(signal_context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#else
  return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_ESP]);
#endif
}

// The handler calls this first: with the flag still set, its own misaligned accesses could fault.
void clear_alignment_check() { clear_x86_alignment_check(); }

}  // namespace

constinit const machine_hooks this_machine{stack_pointer, clear_alignment_check, no_unnamed_fault};

}  // namespace velmorick
