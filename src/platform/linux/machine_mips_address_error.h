#pragma once

#include <cstdint>

#include "failure/fault_handler.h"

namespace velmorick {

// The kernel reports a MIPS address error (a misaligned access it does not
// repair, or an address outside user space) as SIGBUS with its own code and
// no address. The fault is read from the interrupted state instead: the
// instruction at the program counter, or in the delay slot after it when
// that is a branch, and the base register of its access.
struct mips_interrupted_state {
  std::uintptr_t pc;
  bool pc_readable;                // the instruction word at pc may be read
  std::uint32_t at_pc;             // the instruction words at pc and pc + 4,
  std::uint32_t after_pc;          // when pc_readable
  const std::uint64_t* registers;  // the 32 general registers
};

struct mips_address_error {
  fault_code code;         // other where the state does not tell
  std::uintptr_t address;  // of the access (or fetch) that faulted
};

mips_address_error read_mips_address_error(const mips_interrupted_state& state);

}  // namespace velmorick
