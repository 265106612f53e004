#include "commit_fault.h"

namespace velmorick::testing {

namespace {

volatile bool keep_recursing = true;

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (keep_recursing) return recurse(depth + 1) + frame[0];
  return frame[0];
}

int read_at(const void* address) {
  int value = 0;
  asm volatile("movl (%1), %0" : "=r"(value) : "r"(address) : "memory");
  return value;
}

}  // namespace

void commit_fault(std::string_view name) {
  volatile int zero = 0;
  alignas(8) static char buffer[16];
  if (name == "null_read") {
    const void* volatile null = nullptr;
    read_at(null);
  } else if (name == "guarded_read") {
    read_at(guarded_page());
  } else if (name == "stack_overflow") {
    recurse(0);
  } else if (name == "divide_by_zero") {
    int quotient = 1;
    const int divisor = zero;
    asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx", "cc");
  } else if (name == "misaligned") {
    // With the alignment-check flag set, a misaligned load faults.
    asm volatile("pushfq\n\torq $0x40000, (%%rsp)\n\tpopfq" ::: "cc", "memory");
    read_at(buffer + 1);
  } else if (name == "breakpoint") {
    asm volatile("int3");
  } else if (name == "single_step") {
    asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq\n\tnop" ::: "cc", "memory");
  } else if (name == "illegal_instruction") {
    asm volatile("ud2");
  } else if (name == "privileged_instruction") {
    asm volatile("hlt");
  }
  commit_platform_fault(name);
}

}  // namespace velmorick::testing
