#include "platform/linux/machine_mips_address_error.h"

namespace velmorick {

namespace {

// The loads and stores by major opcode, and the bytes each accesses. The
// unaligned pairs (lwl, lwr, ldl, ldr, swl, swr, sdl, sdr) count as byte
// accesses: any address suits them.
struct access {
  std::uint32_t opcode;
  unsigned size;
};
constexpr access accesses[] = {
    {0x20, 1}, {0x24, 1}, {0x28, 1},             // lb lbu sb
    {0x22, 1}, {0x26, 1}, {0x2a, 1}, {0x2e, 1},  // lwl lwr swl swr
    {0x1a, 1}, {0x1b, 1}, {0x2c, 1}, {0x2d, 1},  // ldl ldr sdl sdr
    {0x21, 2}, {0x25, 2}, {0x29, 2},             // lh lhu sh
    {0x23, 4}, {0x27, 4}, {0x2b, 4},             // lw lwu sw
    {0x30, 4}, {0x38, 4}, {0x31, 4}, {0x39, 4},  // ll sc lwc1 swc1
    {0x37, 8}, {0x3f, 8}, {0x34, 8}, {0x3c, 8},  // ld sd lld scd
    {0x35, 8}, {0x3d, 8},                        // ldc1 sdc1
};

// 0 for an instruction that is no load or store.
unsigned access_size(std::uint32_t instruction) {
  for (const access& a : accesses) {
    if (a.opcode == instruction >> 26) return a.size;
  }
  return 0;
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
