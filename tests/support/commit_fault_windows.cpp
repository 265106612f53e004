#include <windows.h>

#include "commit_fault.h"

namespace velmorick::testing {

namespace {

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

const void* guarded_page() {
  constexpr SIZE_T page = 4096;
  void* pages = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD old_protection = 0;
  VirtualProtect(pages, page, PAGE_NOACCESS, &old_protection);
  return pages;
}

void commit_platform_fault(std::string_view name) {
  for (const auto& raised : raised_codes) {
    if (name == raised.name) RaiseException(raised.code, 0, 0, nullptr);
  }
}

}  // namespace velmorick::testing
