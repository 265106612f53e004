#include "platform/linux/machine_mips_address_error.h"

namespace velmorick {

namespace {

// The bytes a load or store of this major opcode accesses: 0 for one that
// is no access, 1 for the byte accesses and the unaligned pairs (lwl, lwr,
// ldl, ldr, swl, swr, sdl, sdr), which any address suits.
unsigned access_size(std::uint32_t instruction) {
  switch (instruction >> 26) {
    case 0x20: case 0x24: case 0x28:                      // lb lbu sb
    case 0x22: case 0x26: case 0x2a: case 0x2e:           // lwl lwr swl swr
    case 0x1a: case 0x1b: case 0x2c: case 0x2d:           // ldl ldr sdl sdr
      return 1;
    case 0x21: case 0x25: case 0x29:                      // lh lhu sh
      return 2;
    case 0x23: case 0x27: case 0x2b: case 0x30: case 0x38:  // lw lwu sw ll sc
    case 0x31: case 0x39:                                 // lwc1 swc1
      return 4;
    case 0x37: case 0x3f: case 0x34: case 0x3c:           // ld sd lld scd
    case 0x35: case 0x3d:                                 // ldc1 sdc1
      return 8;
    default:
      return 0;
  }
}

// Whether the instruction has a delay slot: the jumps, the branches and
// their likely forms, and the floating-point branches.
bool is_branch(std::uint32_t instruction) {
  const std::uint32_t opcode = instruction >> 26;
  if (opcode == 0x00) {
    const std::uint32_t function = instruction & 0x3f;
    return function == 0x08 || function == 0x09;  // jr jalr
  }
  if (opcode == 0x11) return ((instruction >> 21) & 0x1f) == 0x08;  // bc1
  return opcode == 0x01 || (opcode >= 0x02 && opcode <= 0x07) || (opcode >= 0x14 && opcode <= 0x17);
}

}  // namespace

mips_address_error read_mips_address_error(const mips_interrupted_state& state) {
  // A fetch from a misaligned address or one outside user space.
  if (state.pc % 4 != 0) return {fault_code::datatype_misalignment, state.pc};
  if (!state.pc_readable) return {fault_code::access_violation, state.pc};
  const std::uint32_t instruction = is_branch(state.at_pc) ? state.after_pc : state.at_pc;
  const unsigned size = access_size(instruction);
  if (size == 0) return {fault_code::other, 0};
  const auto base = state.registers[(instruction >> 21) & 0x1f];
  const auto offset = static_cast<std::int16_t>(instruction & 0xffff);
  // The address wraps as the processor's does, in the register's width.
  const auto address = static_cast<std::uintptr_t>(base + static_cast<std::uint64_t>(std::int64_t{offset}));
  if (address % size != 0) return {fault_code::datatype_misalignment, address};
  return {fault_code::access_violation, address};
}

}  // namespace velmorick
