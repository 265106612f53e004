#include "platform/linux/machine.h"

// The hooks that most processors share. Each is weak: a machine file that
// defines its own replaces it at link time, so that a machine file holds
// only what is its own.

namespace velmorick {

// No alignment-check flag that user code may set: at most the exclusive,
// reserving or interlocked accesses fault when misaligned (or the kernel
// decides), and the failure path's copies go through the compiler, which
// aligns them.
[[gnu::weak]] void clear_alignment_check() {}

// Every fault the processor commits comes with its own signal and code.
[[gnu::weak]] bool read_unnamed_fault(int /*signo*/, int /*si_code*/, const void* /*signal_context*/,
                                      bool (* /*readable*/)(std::uintptr_t), fault_code& /*code*/,
                                      std::uintptr_t& /*address*/) {
  return false;
}

}  // namespace velmorick
