#include <ucontext.h>

#include "platform/linux/machine.h"

namespace velmorick {

// Register 1 is the stack pointer.
std::uintptr_t interrupted_stack_pointer(const void* signal_context) {
  return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(signal_context)->uc_mcontext.gp_regs[1]);
}

// User code has no alignment-check flag here: only the reserving loads and
// stores, which the failure path does not make, fault when misaligned.
void clear_alignment_check() {}

// Every fault this processor commits comes with its own signal and code.
bool read_unnamed_fault(int /*signo*/, int /*si_code*/, const void* /*signal_context*/,
                        bool (* /*readable*/)(std::uintptr_t), fault_code& /*code*/,
                        std::uintptr_t& /*address*/) {
  return false;
}

}  // namespace velmorick
