#pragma once

#include <cstdint>

#include "failure/fault_handler.h"

// What the POSIX fault handler needs of the processor it runs on. Each
// machine of cmake/architectures.tsv has a file of its own,
// machine_<machine>.cpp, with the stack pointer and whichever of the other
// hooks it does not share: machine_defaults.cpp has the shared ones.

namespace velmorick {

// The stack pointer of the code that the signal interrupted, read from the
// signal's context (the handler's third argument, a ucontext_t).
std::uintptr_t interrupted_stack_pointer(const void* signal_context);

// Lets the failure path copy bytes without caring for alignment: where the
// processor has an alignment-check flag that user code may set, it is
// cleared.
void clear_alignment_check();

// A fault whose signal does not name it, read from the interrupted state:
// sets code (and, for an access violation, address) and returns true, or
// returns false where the signal says all there is. `readable` tells whether
// a byte may be read without faulting.
bool read_unnamed_fault(int signo, int si_code, const void* signal_context, bool (*readable)(std::uintptr_t),
                        fault_code& code, std::uintptr_t& address);

}  // namespace velmorick
