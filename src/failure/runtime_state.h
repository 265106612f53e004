#pragma once

#include <atomic>

#include "failure/handler_shared.h"

namespace velmorick {

// Set when the end-of-run finalization begins, on whichever path: the
// console layer is finalized at most once per process. The fault handler
// reads and sets it too, so it is shared with the code it interrupts. A
// word: RISC-V and ARMv5 have no lock-free atomic of a byte.
inline constinit std::atomic<int> runtime_finalized{0};
static_assert(handler_shareable<int>);

}  // namespace velmorick
