/*
 * Checks how a Windows exception code becomes the error a run reports, and two helpers beside it.
 * A code is first classified and then mapped, together with the result of an address test, to an
 * error name and message. The address test is tried on real pages whose protection the test
 * changes, and the floating-point reset on the real control registers of the x87 and SSE units.
 */
#include "platform/windows/fault_handler.h"

#include <windows.h>
#include <xmmintrin.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace velmorick {
namespace {

// Takes a code through both steps, classify_exception and then map_fault, and joins the result as
// "NAME : message", so one string comparison covers both. The address test defaults to false, and
// of the codes tried here only the access violation changes with it.
std::string error_of(std::uint32_t exception_code, bool address_test = false) {
  const fault_error e = map_fault(classify_exception(exception_code), address_test);
  return std::string(printed_name(e.id)) + " : " + e.message;
}

TEST(exception_mapping, every_row_of_the_fault_table) {
  const struct {
    DWORD code;
    bool address_test;
    const char* error;
  } rows[] = {
      {EXCEPTION_ACCESS_VIOLATION, true, "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
      {EXCEPTION_ACCESS_VIOLATION, false, "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
      {EXCEPTION_STACK_OVERFLOW, false, "STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"},
      {EXCEPTION_INT_DIVIDE_BY_ZERO, false, "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {EXCEPTION_INT_OVERFLOW, false, "CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"},
      {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, false, "CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
      {EXCEPTION_DATATYPE_MISALIGNMENT, false, "CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"},
      {EXCEPTION_PRIV_INSTRUCTION, false, "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION"},
      {EXCEPTION_SINGLE_STEP, false, "PROGRAM_ERROR : EXCEPTION_SINGLE_STEP"},
      {EXCEPTION_NONCONTINUABLE_EXCEPTION, false, "PROGRAM_ERROR : EXCEPTION_NONCONTINUABLE_EXCEPTION"},
      {EXCEPTION_INVALID_DISPOSITION, false, "PROGRAM_ERROR : EXCEPTION_INVALID_DISPOSITION"},
      // Every other code.
      {EXCEPTION_ILLEGAL_INSTRUCTION, false, "PROGRAM_ERROR : unhandled signal"},
      {EXCEPTION_BREAKPOINT, false, "PROGRAM_ERROR : unhandled signal"},
      {EXCEPTION_IN_PAGE_ERROR, false, "PROGRAM_ERROR : unhandled signal"},
      {EXCEPTION_GUARD_PAGE, false, "PROGRAM_ERROR : unhandled signal"},
      {EXCEPTION_FLT_DIVIDE_BY_ZERO, false, "PROGRAM_ERROR : unhandled signal"},
      {EXCEPTION_FLT_INVALID_OPERATION, false, "PROGRAM_ERROR : unhandled signal"},
      {0xE06D7363, false, "PROGRAM_ERROR : unhandled signal"},
      {0, false, "PROGRAM_ERROR : unhandled signal"},
  };
  for (const auto& r : rows) {
    // The code is printed in hexadecimal, since all rows share this one line and the code tells
    // which failed.
    EXPECT_EQ(error_of(r.code, r.address_test), r.error) << std::hex << r.code;
  }
  // Only an access violation looks at the address.
  EXPECT_EQ(error_of(EXCEPTION_IN_PAGE_ERROR, true), "PROGRAM_ERROR : unhandled signal");
  // Same error name as an access violation whose address test succeeds, but the stack overflow
  // keeps its own message.
  EXPECT_EQ(error_of(EXCEPTION_STACK_OVERFLOW, true), "STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW");
}

TEST(exception_mapping, address_test_reads_the_byte_4096_above) {
  constexpr SIZE_T page = 4096;
  // The first page stays readable throughout. Only the second changes, so an answer that follows
  // its protection proves that the byte 4096 above is looked at, not the address itself.
  auto* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pages, nullptr);
  const auto at = reinterpret_cast<std::uintptr_t>(pages);
  DWORD old = 0;
  const struct {
    DWORD protection;
    bool readable;
  } above[] = {
      {PAGE_NOACCESS, false},    {PAGE_READONLY, true},          {PAGE_READWRITE | PAGE_GUARD, false},
      {PAGE_EXECUTE_READ, true}, {PAGE_EXECUTE_READWRITE, true}, {PAGE_READWRITE, true},
  };
  for (const auto& a : above) {
    // VirtualProtect fails without a place for the old protection, even though nobody reads it
    // here.
    ASSERT_TRUE(VirtualProtect(pages + page, page, a.protection, &old));
    EXPECT_EQ(access_address_test(at), a.readable) << std::hex << a.protection;
    // From 4 bytes below the end of the first page, 4096 further is 4 below the end of the second.
    // For the PAGE_GUARD row this second call must still say false, so the first may not have
    // touched the page: an access clears the guard.
    EXPECT_EQ(access_address_test(at + page - 4), a.readable) << "the byte 4096 above is in the same page";
  }
  // The last row left the second page readable, so only the alignment can make this false.
  EXPECT_FALSE(access_address_test(at + 2)) << "not a multiple of 4";
  EXPECT_FALSE(access_address_test(at + page)) << "4096 above the second page is past the allocation";
  ASSERT_TRUE(VirtualFree(pages + page, page, MEM_DECOMMIT));
  EXPECT_FALSE(access_address_test(at)) << "reserved but not committed";
  EXPECT_FALSE(access_address_test(0));
  // This address is a multiple of 4, so it gets past the alignment rule, but adding 4096 wraps
  // round to 4092, in the lowest part of memory, which is not mapped.
  EXPECT_FALSE(access_address_test(UINTPTR_MAX - 3));
  VirtualFree(pages, 0, MEM_RELEASE);
}

unsigned short x87_control_word() {
  unsigned short word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

TEST(floating_point, reset_masks_every_exception_of_both_units) {
  // The six exception masks are the low bits of the x87 control word and bits 7 to 12 of the SSE
  // register; a set bit keeps that exception from faulting.
  constexpr unsigned short x87_masks = 0x3f;
  constexpr unsigned int sse_masks = 0x1f80;
  // Everything unmasked first, on both units.
  const unsigned short unmasked_x87 = x87_control_word() & ~x87_masks;
  asm volatile("fldcw %0" ::"m"(unmasked_x87));
  _mm_setcsr(_mm_getcsr() & ~sse_masks);
  // Without proof that the masks are really off, the checks after the reset could pass even if it
  // did nothing.
  ASSERT_EQ(x87_control_word() & x87_masks, 0);
  ASSERT_EQ(_mm_getcsr() & sse_masks, 0U);

  reset_floating_point();
  EXPECT_EQ(x87_control_word() & x87_masks, x87_masks);
  EXPECT_EQ(_mm_getcsr() & sse_masks, sse_masks);
  // volatile keeps the compiler from working out the quotient itself, so the division runs under
  // the masks just set.
  volatile double zero = 0.0;
  EXPECT_GT(1.0 / zero, 1e308) << "a division by zero gives infinity and does not fault";
}

}  // namespace
}  // namespace velmorick
