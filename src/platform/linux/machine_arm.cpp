/*
 * Supplies ARM's interrupted stack pointer for the fault handler's stack-overflow test; the other
 * two hooks are the shared defaults.
 */
#include <ucontext.h>

#include "platform/linux/machine.h"

namespace velmorick {

namespace {

std::uintptr_t stack_pointer(const void* signal_context) {
  return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(signal_context)->uc_mcontext.arm_sp);
}

}  // namespace

constinit const machine_hooks this_machine{stack_pointer, no_alignment_check, no_unnamed_fault};

}  // namespace velmorick
