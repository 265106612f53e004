#pragma once

#include <cstdint>

#include "failure/fault_handler.h"

namespace velmorick {

// Which fault a signal with its si_code stands for. A signal that another
// process sent (si_code <= 0) is no processor fault.
fault_code classify_signal(int signo, int si_code, bool stack_overflow);

// A SIGSEGV at this address, with the stack pointer at sp, is the main
// stack running out: the address lies between a little below sp and the
// top of the stack, where everything that is not stack is unmapped.
bool is_stack_overflow(std::uintptr_t address, std::uintptr_t sp, std::uintptr_t stack_top);

// The address is a multiple of 4 and the byte 4096 above it may be read.
bool access_address_test(std::uintptr_t address);

}  // namespace velmorick
