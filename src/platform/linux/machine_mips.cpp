#include <ucontext.h>

#include "platform/linux/machine.h"

namespace velmorick {

// Register 29 is the stack pointer, in both the 32-bit and the 64-bit ABI.
std::uintptr_t interrupted_stack_pointer(const void* signal_context) {
  return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(signal_context)->uc_mcontext.gregs[29]);
}

// Misaligned accesses always fault here (the kernel may repair them); user
// code has no flag for it, and the compiler aligns the failure path's own.
void clear_alignment_check() {}

}  // namespace velmorick
