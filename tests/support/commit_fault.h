#pragma once

#include <string_view>

namespace velmorick::testing {

// Really commits the named processor fault on x86-64: null_read,
// guarded_read, stack_overflow, divide_by_zero, misaligned, breakpoint,
// single_step, illegal_instruction, privileged_instruction. The Windows
// variant also raises structured exceptions by code (raise_int_overflow and
// others, see commit_fault_windows.cpp). Any other name does nothing.
void commit_fault(std::string_view name);

// What each platform's file provides: a page that may not be read with a
// readable one above it, and the faults only that platform commits.
const void* guarded_page();
void commit_platform_fault(std::string_view name);

}  // namespace velmorick::testing
