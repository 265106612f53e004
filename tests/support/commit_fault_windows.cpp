#include <windows.h>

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

// A page that may not be read, with a readable one above it.
const void* guarded_page() {
  constexpr SIZE_T page = 4096;
  void* pages = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD old_protection = 0;
  VirtualProtect(pages, page, PAGE_NOACCESS, &old_protection);
  return pages;
}

// Exceptions that no x86-64 instruction commits (into and bound do not exist
// in 64-bit mode), that only the exception dispatcher raises, or that Wine
// does not deliver (it clears the alignment-check flag and retries the
// load; it ends a thread whose stack overflows when the exception frame
// does not fit on the last page) come as software exceptions with their code.
struct raised_code {
  std::string_view name;
  DWORD code;
};
constexpr raised_code raised_codes[] = {
    {"raise_stack_overflow", EXCEPTION_STACK_OVERFLOW},
    {"raise_int_overflow", EXCEPTION_INT_OVERFLOW},
    {"raise_array_bounds_exceeded", EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
    {"raise_datatype_misalignment", EXCEPTION_DATATYPE_MISALIGNMENT},
    {"raise_noncontinuable_exception", EXCEPTION_NONCONTINUABLE_EXCEPTION},
    {"raise_invalid_disposition", EXCEPTION_INVALID_DISPOSITION},
    {"raise_in_page_error", EXCEPTION_IN_PAGE_ERROR},
};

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
  for (const auto& raised : raised_codes) {
    if (name == raised.name) RaiseException(raised.code, 0, 0, nullptr);
  }
}

}  // namespace velmorick::testing
