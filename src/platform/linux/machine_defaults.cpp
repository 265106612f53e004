#include "platform/linux/machine.h"

// The hooks that most processors share, for a machine's file to name in its
// this_machine.

namespace velmorick {

// No alignment-check flag that user code may set: at most the exclusive,
// reserving or interlocked accesses fault when misaligned (or the kernel
// decides), and the failure path's copies go through the compiler, which
// aligns them.
void no_alignment_check() {}

// Every fault the processor commits comes with its own signal and code.
bool no_unnamed_fault(int /*signo*/, int /*si_code*/, const void* /*signal_context*/,
                      bool (* /*readable*/)(std::uintptr_t), fault_code& /*code*/,
                      std::uintptr_t& /*address*/) {
  return false;
}

}  // namespace velmorick
