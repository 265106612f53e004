#pragma once

#include <cstdint>

// What the POSIX fault handler needs of the processor it runs on. Each
// architecture the program is built for has a file of its own with these.

namespace velmorick {

// The stack pointer of the code that the signal interrupted, read from the
// signal's context (the handler's third argument, a ucontext_t).
std::uintptr_t interrupted_stack_pointer(const void* signal_context);

// Lets the failure path copy bytes without caring for alignment: where the
// processor has an alignment-check flag that user code may set, it is
// cleared.
void clear_alignment_check();

}  // namespace velmorick
