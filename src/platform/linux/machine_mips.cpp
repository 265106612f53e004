#include <signal.h>
#include <ucontext.h>

#include <cstdint>

#include "platform/linux/machine.h"
#include "platform/linux/machine_mips_address_error.h"

namespace velmorick {

namespace {

// Register 29 is the stack pointer, in both the 32-bit and the 64-bit ABI.
std::uintptr_t stack_pointer(const void* signal_context) {
  return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(signal_context)->uc_mcontext.gregs[29]);
}

// An address error arrives as SIGBUS with the kernel's code and no address.
bool read_address_error(int signo, int si_code, const void* signal_context, bool (*readable)(std::uintptr_t),
                        fault_code& code, std::uintptr_t& address) {
  if (signo != SIGBUS || si_code != SI_KERNEL) return false;
  const mcontext_t& machine = static_cast<const ucontext_t*>(signal_context)->uc_mcontext;
  std::uint64_t registers[32];
  for (int i = 0; i < 32; ++i) registers[i] = machine.gregs[i];
  mips_interrupted_state state{};
  state.pc = static_cast<std::uintptr_t>(machine.pc);
  state.registers = registers;
  // Both words are read only once each of their bytes is known readable.
  state.pc_readable = state.pc % 4 == 0 && readable(state.pc) && readable(state.pc + 7);
  if (state.pc_readable) {
    state.at_pc = *reinterpret_cast<const volatile std::uint32_t*>(state.pc);
    state.after_pc = *reinterpret_cast<const volatile std::uint32_t*>(state.pc + 4);
  }
  const mips_address_error error = read_mips_address_error(state);
  if (error.code == fault_code::other) return false;
  code = error.code;
  address = error.address;
  return true;
}

}  // namespace

constinit const machine_hooks this_machine{stack_pointer, no_alignment_check, read_address_error};

}  // namespace velmorick
