#include <ucontext.h>

#include "platform/linux/machine.h"

namespace velmorick {

std::uintptr_t interrupted_stack_pointer(const void* signal_context) {
  const auto* context = static_cast<const ucontext_t*>(signal_context);
  return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_ESP]);
}

// A misaligned access faults only while the flag is set.
void clear_alignment_check() {
  asm volatile("pushfl\n\tandl $~0x40000, (%%esp)\n\tpopfl" ::: "cc", "memory");
}

}  // namespace velmorick
