#include "commit_fault.h"
#include "platform/x86_alignment_check.h"

namespace velmorick::testing {

const constraint_fault committed_constraint_fault{"divide_by_zero", "EXCEPTION_INT_DIVIDE_BY_ZERO"};

int load_word(const void* address) {
  int value = 0;
  asm volatile("movl (%1), %0" : "=r"(value) : "r"(address) : "memory");
  return value;
}

// divide_by_zero, misaligned, breakpoint, single_step, illegal_instruction,
// privileged_instruction.
void commit_machine_fault(std::string_view name) {
  constexpr x86_flags trap = x86_flags{1} << 8;
  volatile int zero = 0;
  alignas(8) static char buffer[16];
  if (name == "divide_by_zero") {
    int quotient = 1;
    const int divisor = zero;
    asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx", "cc");
  } else if (name == "misaligned") {
    // With the alignment-check flag set, a misaligned load faults.
    write_x86_flags(read_x86_flags() | x86_alignment_check);
    load_word(buffer + 1);
  } else if (name == "breakpoint") {
    asm volatile("int3");
  } else if (name == "single_step") {
    // The trap comes after the instruction that follows the flag's write.
    write_x86_flags(read_x86_flags() | trap);
    asm volatile("nop");
  } else if (name == "illegal_instruction") {
    asm volatile("ud2");
  } else if (name == "privileged_instruction") {
    asm volatile("hlt");
  }
}

}  // namespace velmorick::testing
