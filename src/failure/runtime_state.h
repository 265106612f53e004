#pragma once

#include <csignal>

namespace velmorick {

// Set when the end-of-run finalization begins, on whichever path: the
// console layer is finalized at most once per process. The fault handler
// reads and sets it too, so it is of the one type the language guarantees
// between a signal handler and the code it interrupts.
inline volatile std::sig_atomic_t runtime_finalized = 0;

}  // namespace velmorick
