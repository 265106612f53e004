#include <climits>
#include <cstdint>

#include "commit_fault.h"

namespace velmorick::testing {

const constraint_fault committed_constraint_fault{"integer_overflow", "EXCEPTION_INT_OVERFLOW"};

int load_word(const void* address) {
  int value = 0;
  asm volatile("lw %0, 0(%1)" : "=r"(value) : "r"(address) : "memory");
  return value;
}

// integer_overflow, divide_by_zero, misaligned, kernel_address_read,
// breakpoint, illegal_instruction, privileged_instruction. User code
// cannot single-step itself.
void commit_machine_fault(std::string_view name) {
  volatile int largest = 0x7fffffff;
  volatile int zero = 0;
  alignas(8) static char buffer[16];
  if (name == "divide_by_zero") {
    // The division itself does not trap: the compiler follows it with a
    // trap of code 7, which the kernel reports as SIGFPE, FPE_INTDIV.
    asm volatile("div $zero, %0, %1\n\tteq %1, $zero, 7" : : "r"(largest), "r"(zero));
  } else if (name == "kernel_address_read") {
    // The kernel's half of the address space: an address error, not a
    // page fault, as a misaligned access is.
    load_word(reinterpret_cast<const void*>(static_cast<std::intptr_t>(INT32_MIN)));
  } else if (name == "integer_overflow") {
    // The signed add traps on overflow.
    int sum = 0;
    asm volatile("add %0, %1, %1" : "=r"(sum) : "r"(largest));
  } else if (name == "misaligned") {
    // The kernel repairs misaligned ordinary loads; a linked load it never
    // does.
    int value = 0;
    asm volatile("ll %0, 0(%1)" : "=r"(value) : "r"(buffer + 1) : "memory");
  } else if (name == "breakpoint") {
    asm volatile("break");
  } else if (name == "illegal_instruction") {
    // A reserved major opcode.
    asm volatile(".word 0xec000000");
  } else if (name == "privileged_instruction") {
    // The system coprocessor belongs to the kernel.
    int value = 0;
    asm volatile("mfc0 %0, $12" : "=r"(value));
  }
}

}  // namespace velmorick::testing
