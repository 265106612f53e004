// A MIPS address error read from the interrupted state, over made-up
// states: the instruction words and registers the kernel saved.

#include "platform/linux/machine_mips_address_error.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace velmorick {
namespace {

// An I-type instruction: major opcode, base register, target register,
// offset.
constexpr std::uint32_t i_type(std::uint32_t opcode, std::uint32_t base, std::uint32_t rt,
                               std::int16_t offset) {
  return opcode << 26 | base << 21 | rt << 16 | static_cast<std::uint16_t>(offset);
}
constexpr std::uint32_t ll = 0x30, lw = 0x23, ld = 0x37, lb = 0x20, sh = 0x29, beq = 0x04;
constexpr std::uint32_t jr_ra = 0x03e00008;
constexpr std::uint32_t add_v0_a0_a1 = 0x00851020;
constexpr std::uint32_t a0 = 4, t0 = 8;

struct address_error_case {
  const char* what;
  std::uintptr_t pc;
  bool pc_readable;
  std::uint32_t at_pc, after_pc;
  std::uint64_t base;  // in a0
  fault_code code;
  std::uintptr_t address;
};

TEST(mips_address_error, is_read_from_the_instruction_and_its_base_register) {
  const address_error_case cases[] = {
      {"linked load one byte past a word", 0x400100, true, i_type(ll, a0, t0, 1), 0, 0x10000,
       fault_code::datatype_misalignment, 0x10001},
      {"word load from a kernel address", 0x400100, true, i_type(lw, a0, t0, 0), 0, 0x80000000,
       fault_code::access_violation, 0x80000000},
      {"negative offset to an aligned word", 0x400100, true, i_type(lw, a0, t0, -4), 0, 0x80000004,
       fault_code::access_violation, 0x80000000},
      {"doubleword load four bytes past a doubleword", 0x400100, true, i_type(ld, a0, t0, 4), 0, 0x10000,
       fault_code::datatype_misalignment, 0x10004},
      {"halfword store at an odd address", 0x400100, true, i_type(sh, a0, t0, 3), 0, 0x10000,
       fault_code::datatype_misalignment, 0x10003},
      {"byte load: never misaligned", 0x400100, true, i_type(lb, a0, t0, 3), 0, 0x80000000,
       fault_code::access_violation, 0x80000003},
      {"in the delay slot of a branch", 0x400100, true, i_type(beq, a0, t0, 3), i_type(ll, a0, t0, 2),
       0x10000, fault_code::datatype_misalignment, 0x10002},
      {"in the delay slot of a return", 0x400100, true, jr_ra, i_type(lw, a0, t0, 8), 0x80000000,
       fault_code::access_violation, 0x80000008},
      {"a jump to a misaligned address", 0x400102, false, 0, 0, 0, fault_code::datatype_misalignment,
       0x400102},
      {"a jump to an address that cannot be read", 0x80000000, false, 0, 0, 0, fault_code::access_violation,
       0x80000000},
      {"no access at all", 0x400100, true, add_v0_a0_a1, 0, 0, fault_code::other, 0},
  };
  for (const auto& c : cases) {
    std::uint64_t registers[32] = {};
    registers[a0] = c.base;
    const mips_address_error error =
        read_mips_address_error({c.pc, c.pc_readable, c.at_pc, c.after_pc, registers});
    EXPECT_EQ(error.code, c.code) << c.what;
    if (c.code != fault_code::other) {
      EXPECT_EQ(error.address, c.address) << c.what;
    }
  }
}

}  // namespace
}  // namespace velmorick
