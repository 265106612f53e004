/*
 * Reads the interrupted ESP from the signal's context and clears the alignment-check flag through
 * the helper that x86 platforms share.
 */
#include <ucontext.h>

#include "platform/linux/machine.h"
#include "platform/x86_alignment_check.h"

namespace velmorick {

std::uintptr_t interrupted_stack_pointer(const void* signal_context) {
  const auto* context = static_cast<const ucontext_t*>(signal_context);
  return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_ESP]);
}

void clear_alignment_check() { clear_x86_alignment_check(); }

}  // namespace velmorick
