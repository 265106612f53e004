#include "commit_fault.h"

namespace velmorick::testing {

const constraint_fault committed_constraint_fault{"misaligned", "EXCEPTION_DATATYPE_MISALIGNMENT"};

int load_word(const void* address) {
  int value = 0;
  asm volatile("ldr %0, [%1]" : "=r"(value) : "r"(address) : "memory");
  return value;
}

namespace {

#if __ARM_ARCH >= 6
void load_exclusive(const char* address) {
  int value = 0;
  asm volatile("ldrex %0, [%1]" : "=r"(value) : "r"(address) : "memory");
}
#else
// The ARMv5 instruction set, Debian's armel, has no exclusive load: this is
// the ARMv6 encoding of ldrex r0, [r1], which armel's programs run on an
// ARMv7 processor and an ARMv5 processor finds undefined.
void load_exclusive(const char* address) {
  register const char* at asm("r1") = address;
  register int value asm("r0");
  asm volatile(".inst 0xe1910f9f" : "=r"(value) : "r"(at) : "memory");
}
#endif

}  // namespace

// misaligned, breakpoint, illegal_instruction, privileged_instruction. An
// integer division by zero gives 0 here and user code cannot single-step
// itself: those faults do not exist.
void commit_machine_fault(std::string_view name) {
  alignas(8) static char buffer[16];
  if (name == "misaligned") {
    // The kernel repairs misaligned ordinary loads; an exclusive load it
    // never does.
    load_exclusive(buffer + 1);
  } else if (name == "breakpoint") {
    asm volatile("bkpt #0");
  } else if (name == "illegal_instruction") {
    asm volatile("udf #0");
  } else if (name == "privileged_instruction") {
    // The system control register belongs to the kernel: undefined in user
    // mode.
    int value = 0;
    asm volatile("mrc p15, 0, %0, c1, c0, 0" : "=r"(value));
  }
}

}  // namespace velmorick::testing
