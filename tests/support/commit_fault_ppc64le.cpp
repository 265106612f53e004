#include "commit_fault.h"

namespace velmorick::testing {

const constraint_fault committed_constraint_fault{"misaligned", "EXCEPTION_DATATYPE_MISALIGNMENT"};

int load_word(const void* address) {
  int value = 0;
  asm volatile("lwz %0, 0(%1)" : "=r"(value) : "b"(address) : "memory");
  return value;
}

// misaligned, breakpoint, illegal_instruction, privileged_instruction. An
// integer division by zero gives an undefined value here and user code
// cannot single-step itself: those faults do not exist.
void commit_machine_fault(std::string_view name) {
  alignas(8) static char buffer[16];
  if (name == "misaligned") {
    // Ordinary loads may be misaligned; a reserving load may not.
    int value = 0;
    asm volatile("lwarx %0, 0, %1" : "=r"(value) : "r"(buffer + 1) : "memory");
  } else if (name == "breakpoint") {
    asm volatile("trap");
  } else if (name == "illegal_instruction") {
    // Primary opcode 0 is reserved.
    asm volatile(".long 0");
  } else if (name == "privileged_instruction") {
    // Reading the machine state register is for the kernel.
    long value = 0;
    asm volatile("mfmsr %0" : "=r"(value));
  }
}

}  // namespace velmorick::testing
