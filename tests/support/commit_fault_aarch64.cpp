#include "commit_fault.h"

namespace velmorick::testing {

const constraint_fault committed_constraint_fault{"misaligned", "EXCEPTION_DATATYPE_MISALIGNMENT"};

int load_word(const void* address) {
  int value = 0;
  asm volatile("ldr %w0, [%1]" : "=r"(value) : "r"(address) : "memory");
  return value;
}

// misaligned, breakpoint, illegal_instruction, privileged_instruction. An
// integer division by zero gives 0 here and user code cannot single-step
// itself: those faults do not exist.
void commit_machine_fault(std::string_view name) {
  alignas(8) static char buffer[16];
  if (name == "misaligned") {
    // Ordinary loads may be misaligned; an exclusive load may not.
    int value = 0;
    asm volatile("ldxr %w0, [%1]" : "=r"(value) : "r"(buffer + 1) : "memory");
  } else if (name == "breakpoint") {
    asm volatile("brk #0");
  } else if (name == "illegal_instruction") {
    asm volatile("udf #0");
  } else if (name == "privileged_instruction") {
    // Masking interrupts belongs to the kernel: undefined in user mode.
    asm volatile("msr daifset, #2");
  }
}

}  // namespace velmorick::testing
