#include <ucontext.h>

#include "platform/linux/machine.h"

namespace velmorick {

// Register 1 is the stack pointer.
std::uintptr_t interrupted_stack_pointer(const void* signal_context) {
  return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(signal_context)->uc_mcontext.gp_regs[1]);
}

}  // namespace velmorick
