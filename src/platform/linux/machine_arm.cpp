#include <ucontext.h>

#include "platform/linux/machine.h"

namespace velmorick {

std::uintptr_t interrupted_stack_pointer(const void* signal_context) {
  return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(signal_context)->uc_mcontext.arm_sp);
}

// Whether misaligned accesses fault is the kernel's choice, not user code's;
// the failure path's copies go through the compiler, which aligns them.
void clear_alignment_check() {}

// Every fault this processor commits comes with its own signal and code.
bool read_unnamed_fault(int /*signo*/, int /*si_code*/, const void* /*signal_context*/,
                        bool (* /*readable*/)(std::uintptr_t), fault_code& /*code*/,
                        std::uintptr_t& /*address*/) {
  return false;
}

}  // namespace velmorick
