#include <ucontext.h>

#include "platform/linux/machine.h"

namespace velmorick {

std::uintptr_t interrupted_stack_pointer(const void* signal_context) {
  const auto* context = static_cast<const ucontext_t*>(signal_context);
  return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
}

// A misaligned access faults only while the flag is set. The compiler's
// own flag builtins: it knows that they push and pop, so no red zone is
// overwritten.
void clear_alignment_check() {
  constexpr unsigned long long alignment_check = 1ULL << 18;
  __builtin_ia32_writeeflags_u64(__builtin_ia32_readeflags_u64() & ~alignment_check);
}

// Every fault this processor commits comes with its own signal and code.
bool read_unnamed_fault(int /*signo*/, int /*si_code*/, const void* /*signal_context*/,
                        bool (* /*readable*/)(std::uintptr_t), fault_code& /*code*/,
                        std::uintptr_t& /*address*/) {
  return false;
}

}  // namespace velmorick
