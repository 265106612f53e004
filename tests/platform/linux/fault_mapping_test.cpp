#include <fenv.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "failure/fault_handler.h"
#include "platform/linux/fault_handler.h"

namespace velmorick {
namespace {

// Joins name and message into one string, so a row of the table checks both.
std::string error_of(fault_code code, bool address_test = false) {
  const fault_error e = map_fault(code, address_test);
  return std::string(printed_name(e.id)) + " : " + e.message;
}

TEST(fault_table, every_row) {
  const struct {
    fault_code code;
    bool address_test;
    const char* error;
  } rows[] = {
      {fault_code::access_violation, true, "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
      {fault_code::access_violation, false, "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
      {fault_code::stack_overflow, false, "STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"},
      {fault_code::int_divide_by_zero, false, "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {fault_code::int_overflow, false, "CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"},
      {fault_code::array_bounds_exceeded, false, "CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
      {fault_code::datatype_misalignment, false, "CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"},
      {fault_code::priv_instruction, false, "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION"},
      {fault_code::single_step, false, "PROGRAM_ERROR : EXCEPTION_SINGLE_STEP"},
      {fault_code::noncontinuable_exception, false, "PROGRAM_ERROR : EXCEPTION_NONCONTINUABLE_EXCEPTION"},
      {fault_code::invalid_disposition, false, "PROGRAM_ERROR : EXCEPTION_INVALID_DISPOSITION"},
      {fault_code::other, false, "PROGRAM_ERROR : unhandled signal"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(error_of(r.code, r.address_test), r.error) << static_cast<int>(r.code);
  }
  // Only an access violation looks at the address.
  EXPECT_EQ(error_of(fault_code::stack_overflow, true), "STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW");
}

TEST(signal_mapping, signals_and_codes) {
  const struct {
    int signo;
    int code;
    bool overflow;
    fault_code fault;
  } rows[] = {
      {SIGSEGV, SEGV_MAPERR, true, fault_code::stack_overflow},
      {SIGSEGV, SEGV_MAPERR, false, fault_code::access_violation},
      {SIGSEGV, SEGV_ACCERR, false, fault_code::access_violation},
      {SIGSEGV, SI_KERNEL, false, fault_code::access_violation},
      {SIGFPE, FPE_INTDIV, false, fault_code::int_divide_by_zero},
      {SIGFPE, FPE_INTOVF, false, fault_code::int_overflow},
      {SIGFPE, FPE_FLTDIV, false, fault_code::other},
      {SIGBUS, BUS_ADRALN, false, fault_code::datatype_misalignment},
      {SIGBUS, BUS_ADRERR, false, fault_code::other},
      // A memory error the machine reports ahead of any access.
      {SIGBUS, BUS_MCEERR_AO, false, fault_code::other},
      {SIGILL, ILL_PRVOPC, false, fault_code::priv_instruction},
      {SIGILL, ILL_ILLOPN, false, fault_code::other},
      {SIGTRAP, TRAP_TRACE, false, fault_code::single_step},
      {SIGTRAP, TRAP_BRKPT, false, fault_code::other},
      {SIGTRAP, SI_KERNEL, false, fault_code::other},
      // Sent by another process: no processor fault at all.
      {SIGSEGV, SI_USER, true, fault_code::other},
      {SIGSEGV, SI_QUEUE, false, fault_code::other},
      {SIGSEGV, SI_TKILL, true, fault_code::other},
      {SIGFPE, SI_QUEUE, false, fault_code::other},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(classify_signal(r.signo, r.code, r.overflow), r.fault) << r.signo << "/" << r.code;
  }
}

TEST(signal_mapping, stack_overflow_is_a_fault_near_the_stack_pointer_below_the_top) {
  // An address of every pointer size, 32-bit ones included.
  constexpr std::uintptr_t top = 0x7fff'0000;
  // 8 MiB below the top, at 0x7f7f0000.
  constexpr std::uintptr_t sp = top - (8 * 1024 * 1024);
  EXPECT_TRUE(is_stack_overflow(sp - 8, sp, top));
  EXPECT_TRUE(is_stack_overflow(sp + 4096, sp, top));
  // 60 KiB below the stack pointer still counts as near and 1 MiB no longer does; the exact limit
  // between them is left open here.
  EXPECT_TRUE(is_stack_overflow(sp - (60 * 1024), sp, top));
  EXPECT_FALSE(is_stack_overflow(sp - (1024 * 1024), sp, top));
  EXPECT_FALSE(is_stack_overflow(0, sp, top));
  // Above the stack pointer like the second case, but past the top of the stack, so it is no
  // overflow.
  EXPECT_FALSE(is_stack_overflow(top + 16, sp, top));
}

// The address test reads the byte and takes its own fault through the
// handler, so the handler is in force while it runs; the test program's
// own handling comes back after.
class with_the_fault_handler : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null new action only reads the current one. This must come before the install, or the
    // handler itself would be saved and restored.
    for (std::size_t i = 0; i < std::size(signals_); ++i) sigaction(signals_[i], nullptr, &saved_[i]);
    install_SEH_handler();
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(signals_); ++i) sigaction(signals_[i], &saved_[i], nullptr);
  }

 private:
  // SetUp and TearDown walk this list by index, and a signal left out of it would not be put back
  // after the test.
  static constexpr int signals_[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
  struct sigaction saved_[std::size(signals_)]{};
};

// The address lies 4096 bytes below the second of two pages, whatever the
// page size (POWER's and arm64's kernels may have 64 KiB pages).
TEST_F(with_the_fault_handler, address_test_reads_the_byte_4096_above) {
  const long page = sysconf(_SC_PAGESIZE);
  ASSERT_GE(page, 4096);
  auto* pages =
      static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  // Adding 4096 gives the first byte of the second page. With 4 KiB pages this is the start of the
  // first page, with 64 KiB pages it is 61440 bytes into it.
  const auto at = reinterpret_cast<std::uintptr_t>(pages + page - 4096);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  EXPECT_FALSE(access_address_test(at)) << "the page above may not be read";
  ASSERT_EQ(mprotect(pages + page, page, PROT_READ), 0);
  EXPECT_TRUE(access_address_test(at));
  EXPECT_TRUE(access_address_test(at)) << "a second probe after the first";
  // The byte 4096 above this address is readable too, so only the alignment can make the answer
  // false.
  EXPECT_FALSE(access_address_test(at + 2)) << "not a multiple of 4";
  ASSERT_EQ(munmap(pages + page, page), 0);
  EXPECT_FALSE(access_address_test(at)) << "the page above is not mapped";
  EXPECT_FALSE(access_address_test(0));
  // A multiple of 4, but adding 4096 wraps round to 4092.
  EXPECT_FALSE(access_address_test(UINTPTR_MAX - 3));
  munmap(pages, page);
}

// The protection of the mapping that holds the address, as the kernel
// lists it ("rw-p", "---p"); empty where nothing is mapped.
std::string protection_at(std::uintptr_t address) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t first = 0;
    std::uintptr_t end = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &first, &end, permissions) == 3 &&
        address >= first && address < end) {
      return permissions;
    }
  }
  return "";
}

// The handler's stack has an inaccessible page right below it: an
// overflow of the handler faults there instead of overwriting data.
TEST_F(with_the_fault_handler, its_stack_has_a_guard_page_below) {
  stack_t stack{};
  ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
  const auto lowest = reinterpret_cast<std::uintptr_t>(stack.ss_sp);
  EXPECT_EQ(protection_at(lowest), "rw-p");
  EXPECT_EQ(protection_at(lowest + stack.ss_size - 1), "rw-p");
  EXPECT_EQ(protection_at(lowest - 1), "---p");
}

// Leaves the stack below the caller full of set bits, as earlier calls may.
[[gnu::noinline]] void fill_the_stack_below() {
  volatile unsigned char used[16 * 1024];
  for (auto& byte : used) byte = 0xff;
}

// The handler unblocks the fault signals that a parent may have left
// blocked, and only those: whatever the stack held before, every other
// signal the parent blocked stays blocked.
TEST(fault_handler_install, unblocks_the_fault_signals_only) {
  constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
  struct sigaction saved[std::size(fault_signals)]{};
  for (std::size_t i = 0; i < std::size(fault_signals); ++i) sigaction(fault_signals[i], nullptr, &saved[i]);
  sigset_t all;
  sigset_t before;
  sigset_t blocked;
  sigset_t after;
  sigfillset(&all);
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &all, &before), 0);
  // What took: qemu-user keeps the last two real-time signals for itself.
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &blocked), 0);
  fill_the_stack_below();
  install_SEH_handler();
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, &after), 0);
  for (std::size_t i = 0; i < std::size(fault_signals); ++i) sigaction(fault_signals[i], &saved[i], nullptr);

  for (int signo = 1; signo < NSIG; ++signo) {
    if (sigismember(&blocked, signo) != 1) continue;  // never blocked (SIGKILL, SIGSTOP)
    const bool fault =
        std::find(std::begin(fault_signals), std::end(fault_signals), signo) != std::end(fault_signals);
    EXPECT_EQ(sigismember(&after, signo), fault ? 0 : 1) << "signal " << signo;
  }
}

TEST(floating_point, reset_masks_every_exception) {
  // A unit that cannot trap (most aarch64 processors, and qemu's) refuses
  // to unmask anything.
  if (feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != -1) {
    // Something must be unmasked first, or the zero expected after the reset would prove nothing.
    ASSERT_NE(fegetexcept(), 0);
  }
  reset_floating_point();
  EXPECT_EQ(fegetexcept(), 0);
  // Volatile keeps the compiler from working out the division itself; it has to run under the
  // reset state.
  volatile double zero = 0.0;
  EXPECT_GT(1.0 / zero, 1e308) << "a division by zero gives infinity and does not fault";
}

}  // namespace
}  // namespace velmorick
