#include "platform/linux/fault_handler.h"

#include <atomic>
#include <cfenv>
#include <csignal>

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "failure/raise.h"
#include "failure/runtime_state.h"
#include "platform/linux/machine.h"

// The handler does the whole failure path itself, from the signal frame:
// it maps the fault, applies the conversions that the interrupted code had
// in force, finalizes, reports and calls _exit. It never returns and never
// throws, so no unwinding has to cross the signal frame. Everything it
// needs is prepared when it is installed (the alternate stack, the top of
// the main stack); inside it runs plain code over that data and the
// async-signal-safe write, poll, nanosleep and _exit. A refused call costs at
// most the line end or the report, never the exit: a refused write is a
// failed write, and a refused poll is waited out with a pause. What differs
// by processor is in the machine_<processor> files.

namespace velmorick {

namespace {

// How far below the stack pointer a stack access may reach: the largest
// frame the program touches without probing is far smaller.
constexpr std::uintptr_t below_sp_window = 64 * 1024;

// The handler's own stack. It is mapped with an inaccessible page below it,
// so that an overflow of the handler faults (and ends the process) instead
// of overwriting what lies below; only where the mapping is refused does the
// handler run on the static one, which has no such guard.
constexpr std::size_t alternate_stack_size = 64 * 1024;
alignas(16) char static_alternate_stack[alternate_stack_size];

void* guarded_alternate_stack() {
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return nullptr;
  const auto guard = static_cast<std::size_t>(page_size);
  const std::size_t size = guard + alternate_stack_size;
  void* const mapped = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* const stack = static_cast<char*>(mapped) + guard;
  if (::mprotect(stack, alternate_stack_size, PROT_READ | PROT_WRITE) != 0) {
    (void)::munmap(mapped, size);
    return nullptr;
  }
  return stack;
}

// Set once at installation; an atomic, so that the handler's view of it is
// the language's and not the compiler's.
std::atomic<std::uintptr_t> main_stack_top{0};
static_assert(handler_shareable<std::uintptr_t>);

volatile std::sig_atomic_t handling_fault = 0;

// The probe for a readable byte loads it; a fault of that load comes back
// into the handler (SA_NODEFER), which jumps back to the probe. The probe
// fills the jump buffer in the handler's own invocation, and the one nested
// in it reads it: probing publishes it. A word, not a bool: RISC-V and ARMv5
// have no lock-free atomic of a byte.
sigjmp_buf probe_return;
std::atomic<int> probing{0};
static_assert(handler_shareable<int>);

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

bool readable_byte(std::uintptr_t at);

void SEH_error_handler(int signo, siginfo_t* info, void* context) {
  this_machine.clear_alignment_check();
  if (observe(probing) != 0) siglongjmp(probe_return, 1);  // the byte may not be read
  if (handling_fault != 0) _exit(1);                       // a fault on the failure path itself
  handling_fault = 1;
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  fault_code code = fault_code::other;
  if (!this_machine.read_unnamed_fault(signo, info->si_code, context, readable_byte, code, address)) {
    const bool overflow =
        signo == SIGSEGV && is_stack_overflow(address, this_machine.interrupted_stack_pointer(context),
                                              main_stack_top.load(std::memory_order_relaxed));
    code = classify_signal(signo, info->si_code, overflow);
  }
  const fault_error error =
      map_fault(code, code == fault_code::access_violation && access_address_test(address));
  raise_from_signal_handler(error.id, error.message);
}

fault_code classify_code(int signo, int si_code) {
  switch (signo) {
    case SIGSEGV:
      return fault_code::access_violation;
    case SIGFPE:
      if (si_code == FPE_INTDIV) return fault_code::int_divide_by_zero;
      if (si_code == FPE_INTOVF) return fault_code::int_overflow;
      break;
    case SIGBUS:
      if (si_code == BUS_ADRALN) return fault_code::datatype_misalignment;
      break;
    case SIGILL:
      if (si_code == ILL_PRVOPC) return fault_code::priv_instruction;
      break;
    case SIGTRAP:
      if (si_code == TRAP_TRACE) return fault_code::single_step;
      break;
    default:
      break;
  }
  return fault_code::other;
}

// Whether the byte may be read, by reading it: no system call, so no
// sandbox, descriptor limit or emulator changes the answer. The load is
// volatile, so it is made, and made here.
bool readable_byte(std::uintptr_t at) {
  if (sigsetjmp(probe_return, 0) != 0) {
    probing.store(0, std::memory_order_relaxed);
    return false;
  }
  publish(probing, 1);
  (void)*reinterpret_cast<const volatile unsigned char*>(at);
  probing.store(0, std::memory_order_relaxed);
  return true;
}

}  // namespace

fault_code classify_signal(int signo, int si_code, bool stack_overflow) {
  if (si_code <= 0) return fault_code::other;
  if (signo == SIGSEGV && stack_overflow) return fault_code::stack_overflow;
  return classify_code(signo, si_code);
}

bool is_stack_overflow(std::uintptr_t address, std::uintptr_t sp, std::uintptr_t stack_top) {
  const std::uintptr_t lowest = sp > below_sp_window ? sp - below_sp_window : 0;
  return address >= lowest && address < stack_top;
}

bool access_address_test(std::uintptr_t address) {
  constexpr std::uintptr_t distance = 4096;
  if (address % 4 != 0 || address > UINTPTR_MAX - distance) return false;
  return readable_byte(address + distance);
}

bool fault_being_handled() { return handling_fault != 0; }

void reset_floating_point() {
  // The default environment masks every floating-point exception.
  (void)std::fesetenv(FE_DFL_ENV);
}

void install_SEH_handler() {
  main_stack_top.store(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)),
                       std::memory_order_relaxed);
  stack_t stack{};
  stack.ss_sp = guarded_alternate_stack();
  if (stack.ss_sp == nullptr) stack.ss_sp = static_alternate_stack;
  stack.ss_size = alternate_stack_size;
  (void)sigaltstack(&stack, nullptr);

  struct sigaction action = {};
  action.sa_sigaction = SEH_error_handler;
  // SA_NODEFER: a fault inside the handler reaches the probe's jump or the
  // re-entry guard instead of killing the process with the signal blocked.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigset_t handled;
  sigemptyset(&handled);
  for (const int signo : fault_signals) {
    (void)sigaction(signo, &action, nullptr);
    sigaddset(&handled, signo);
  }
  // A fault signal blocked in the mask that the parent left would kill the
  // process instead of reaching the handler.
  (void)pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

}  // namespace velmorick
