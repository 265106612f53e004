#include "platform/windows/fault_handler.h"

#include <float.h>
#include <windows.h>
#include <xmmintrin.h>

#include <cstdlib>

#include "failure/raise.h"
#include "platform/x86_alignment_check.h"

// Two ways in, one failure path. The frame of MinGW's start-up code resumes
// three structured exceptions of the fault table (integer overflow, array
// bounds, misalignment) as if nothing had happened: those alone are taken
// by a vectored handler, before any frame sees them. Every other exception
// (an access violation among them, which system code also raises and
// handles itself) is left to the frames first and reaches the top-level
// filter only when nothing handled it. The program throws nothing (a
// raised error goes straight to the last-chance handler); a C++ exception,
// which only test programs throw, is caught before the filter. No catch
// clause ever takes a structured exception.
//
// The failure path runs on top of the faulting frames: it maps the
// exception, applies the conversions that the interrupted code had in
// force, finalizes, reports and calls _Exit. It never returns and never
// throws, so no unwinding starts from the exception. It writes with
// WriteFile on the standard handles, never through the runtime's FILE
// streams, which the faulting code may be inside.

namespace velmorick {

namespace {

// What the failure path may still use of the stack once a stack overflow
// has taken the guard page.
constexpr ULONG overflow_stack_reserve = 64 * 1024;

volatile LONG handling_fault = 0;

bool readable(DWORD protection) {
  if ((protection & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return false;
  constexpr DWORD readable_protections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                         PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  return (protection & readable_protections) != 0;
}

[[noreturn]] void SEH_error_handler(const EXCEPTION_RECORD& record) {
  clear_x86_alignment_check();
  if (InterlockedExchange(&handling_fault, 1) != 0) std::_Exit(1);  // a fault on the failure path itself
  const fault_code code = classify_exception(record.ExceptionCode);
  // For an access violation the second parameter is the data address.
  const bool address_test = code == fault_code::access_violation && record.NumberParameters >= 2 &&
                            access_address_test(record.ExceptionInformation[1]);
  const fault_error error = map_fault(code, address_test);
  raise_from_signal_handler(error.id, error.message);
}

// The codes that the start-up frame would resume.
bool taken_first(DWORD exception_code) {
  switch (exception_code) {
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return true;
    default:
      return false;
  }
}

LONG WINAPI first_chance_handler(EXCEPTION_POINTERS* info) {
  if (!taken_first(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  SEH_error_handler(*info->ExceptionRecord);
}

LONG WINAPI unhandled_exception_filter(EXCEPTION_POINTERS* info) {
  SEH_error_handler(*info->ExceptionRecord);
}

}  // namespace

// Each row's code is Windows's EXCEPTION_<name>.
fault_code classify_exception(std::uint32_t exception_code) {
#define VELMORICK_EXCEPTION_CASE(code, name, error) \
  case EXCEPTION_##name:                            \
    return fault_code::code;
  switch (exception_code) {
    VELMORICK_FAULT_ROWS(VELMORICK_EXCEPTION_CASE)
    default:
      return fault_code::other;
  }
#undef VELMORICK_EXCEPTION_CASE
}

bool access_address_test(std::uintptr_t address) {
  constexpr std::uintptr_t distance = 4096;
  if (address % 4 != 0 || address > UINTPTR_MAX - distance) return false;
  // Asking for the page's state tells whether the byte is readable without
  // faulting again.
  MEMORY_BASIC_INFORMATION page{};
  if (VirtualQuery(reinterpret_cast<const void*>(address + distance), &page, sizeof page) != sizeof page) {
    return false;
  }
  return page.State == MEM_COMMIT && readable(page.Protect);
}

bool fault_being_handled() { return handling_fault != 0; }

void reset_floating_point() {
  // The x87 unit back to its initial state, every exception masked; and SSE,
  // which does the floating point on x86-64 and which _fpreset need not
  // touch, to its initial state too: every exception masked, round to
  // nearest, no flags set.
  constexpr unsigned int initial_mxcsr = 0x1f80;
  _fpreset();
  _mm_setcsr(initial_mxcsr);
}

void install_SEH_handler() {
  ULONG reserve = overflow_stack_reserve;
  (void)SetThreadStackGuarantee(&reserve);
  (void)AddVectoredExceptionHandler(1, &first_chance_handler);
  (void)SetUnhandledExceptionFilter(&unhandled_exception_filter);
}

}  // namespace velmorick
