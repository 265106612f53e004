#include "commit_fault.h"

namespace velmorick::testing {

const constraint_fault committed_constraint_fault{"divide_by_zero", "EXCEPTION_INT_DIVIDE_BY_ZERO"};

int load_word(const void* address) {
  int value = 0;
  asm volatile("l %0, 0(%1)" : "=d"(value) : "a"(address) : "memory");
  return value;
}

// divide_by_zero, misaligned, breakpoint, illegal_instruction,
// privileged_instruction. User code cannot single-step itself. The
// processor refuses a misaligned interlocked update as an invalid operand,
// which arrives as SIGILL: it is no misalignment of the fault table.
void commit_machine_fault(std::string_view name) {
  volatile long zero = 0;
  alignas(8) static char buffer[16];
  if (name == "divide_by_zero") {
    // A 64-bit dividend in an even-odd register pair.
    register long high asm("r2") = 0;
    register long low asm("r3") = 1;
    const long divisor = zero;
    asm volatile("dsgr %0, %2" : "+d"(high), "+d"(low) : "d"(divisor));
  } else if (name == "misaligned") {
    // An interlocked update needs an aligned operand.
    int expected = 0;
    asm volatile("cs %0, %0, 0(%1)" : "+d"(expected) : "a"(buffer + 1) : "memory", "cc");
  } else if (name == "breakpoint") {
    // The instruction the kernel's debugger plants as a breakpoint.
    asm volatile(".short 0x0001");
  } else if (name == "illegal_instruction") {
    asm volatile(".short 0x0000");
  } else if (name == "privileged_instruction") {
    // Setting the system mask is for the kernel.
    static char mask = 0;
    asm volatile("ssm 0(%0)" : : "a"(&mask) : "memory");
  }
}

}  // namespace velmorick::testing
