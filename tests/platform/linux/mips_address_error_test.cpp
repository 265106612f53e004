// A MIPS address error read from the interrupted state, over made-up
// states: the instruction words and registers the kernel saved.

#include "platform/linux/machine_mips_address_error.h"

#include <cstdint>
#include <ios>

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

// Every load and store by its major opcode and the bytes it accesses.
struct access_row {
  const char* name;
  std::uint32_t opcode;
  unsigned size;
};
constexpr access_row access_rows[] = {
    {"lb", 0x20, 1},   {"lbu", 0x24, 1},  {"sb", 0x28, 1},  {"lwl", 0x22, 1}, {"lwr", 0x26, 1},
    {"swl", 0x2a, 1},  {"swr", 0x2e, 1},  {"ldl", 0x1a, 1}, {"ldr", 0x1b, 1}, {"sdl", 0x2c, 1},
    {"sdr", 0x2d, 1},  {"lh", 0x21, 2},   {"lhu", 0x25, 2}, {"sh", 0x29, 2},  {"lw", 0x23, 4},
    {"lwu", 0x27, 4},  {"sw", 0x2b, 4},   {"ll", 0x30, 4},  {"sc", 0x38, 4},  {"lwc1", 0x31, 4},
    {"swc1", 0x39, 4}, {"ld", 0x37, 8},   {"sd", 0x3f, 8},  {"lld", 0x34, 8}, {"scd", 0x3c, 8},
    {"ldc1", 0x35, 8}, {"sdc1", 0x3d, 8},
};

// Each register holds an address of its own, 64 KiB apart.
struct register_file {
  std::uint64_t values[32];
  register_file() {
    for (std::uint64_t r = 0; r < 32; ++r) values[r] = 0x10000 * (r + 1);
  }
};

mips_address_error read_at_pc(std::uint32_t at_pc, std::uint32_t after_pc = 0) {
  static const register_file registers;
  return read_mips_address_error({0x400100, true, at_pc, after_pc, registers.values});
}

// Every row, through several base registers, at every offset from -8 to
// 8: misaligned exactly where the offset is not a multiple of its size.
TEST(mips_address_error, every_load_and_store_with_its_size) {
  const register_file registers;
  for (const access_row& row : access_rows) {
    for (const std::uint32_t base : {1U, 4U, 17U, 29U, 31U}) {
      for (int offset = -8; offset <= 8; ++offset) {
        const mips_address_error error =
            read_at_pc(i_type(row.opcode, base, t0, static_cast<std::int16_t>(offset)));
        const bool misaligned = offset % static_cast<int>(row.size) != 0;
        EXPECT_EQ(error.code, misaligned ? fault_code::datatype_misalignment : fault_code::access_violation)
            << row.name << " offset " << offset;
        EXPECT_EQ(error.address, registers.values[base] + static_cast<std::uint64_t>(offset))
            << row.name << " base register " << base;
      }
    }
  }
}

// The major opcodes beside and between the rows access nothing.
TEST(mips_address_error, other_opcodes_access_nothing) {
  for (const std::uint32_t opcode :
       {0x08U, 0x18U, 0x19U, 0x1cU, 0x1fU, 0x2fU, 0x32U, 0x33U, 0x36U, 0x3aU, 0x3bU, 0x3eU}) {
    EXPECT_EQ(read_at_pc(i_type(opcode, a0, t0, 1)).code, fault_code::other) << opcode;
  }
}

// An R-type instruction of the special opcode: source, target and
// destination register, function.
constexpr std::uint32_t special(std::uint32_t rs, std::uint32_t rt, std::uint32_t rd,
                                std::uint32_t function) {
  return rs << 21 | rt << 16 | rd << 11 | function;
}

// Every kind of instruction with a delay slot: the access that faulted is
// the one in the slot, its base register the slot's.
TEST(mips_address_error, the_access_in_the_delay_slot_of_every_branch) {
  constexpr std::uint32_t t9 = 25;
  constexpr std::uint32_t ra = 31;
  constexpr std::uint32_t s3 = 19;
  const struct {
    const char* what;
    std::uint32_t branch;
  } branches[] = {
      {"jr", special(ra, 0, 0, 0x08)},
      {"jalr", special(t9, 0, ra, 0x09)},
      {"bltz (regimm)", i_type(0x01, a0, 0x00, 4)},
      {"bgezal (regimm)", i_type(0x01, s3, 0x11, 4)},
      {"j", 0x02U << 26 | 0x100040},
      {"jal", 0x03U << 26 | 0x100040},
      {"beq", i_type(0x04, a0, t0, 4)},
      {"bne", i_type(0x05, t9, t0, 4)},
      {"blez", i_type(0x06, s3, 0, 4)},
      {"bgtz", i_type(0x07, a0, 0, 4)},
      {"beql", i_type(0x14, a0, t0, 4)},
      {"bnel", i_type(0x15, t9, t0, 4)},
      {"blezl", i_type(0x16, s3, 0, 4)},
      {"bgtzl", i_type(0x17, a0, 0, 4)},
      {"bc1f", 0x11U << 26 | 0x08U << 21 | 4},
      {"bc1t", 0x11U << 26 | 0x08U << 21 | 1U << 16 | 4},
  };
  const register_file registers;
  for (const auto& b : branches) {
    for (const std::uint32_t base : {2U, 16U, 30U}) {
      const mips_address_error error = read_at_pc(b.branch, i_type(lw, base, t0, 2));
      EXPECT_EQ(error.code, fault_code::datatype_misalignment) << b.what;
      EXPECT_EQ(error.address, registers.values[base] + 2) << b.what << " base register " << base;
    }
  }
}

// An instruction without a delay slot is the access itself, whatever
// follows it: next to the branches among the opcodes, and the special and
// coprocessor forms beside jr, jalr and bc1.
TEST(mips_address_error, no_delay_slot_after_other_instructions) {
  const std::uint32_t others[] = {
      add_v0_a0_a1,
      special(a0, 0, 0, 0x07),
      special(a0, 0, 0, 0x0a),
      special(a0, 0, 0, 0x0c),  // syscall
      i_type(0x08, a0, t0, 4),  // addi
      i_type(0x13, a0, t0, 4),
      i_type(0x18, a0, t0, 4),
      0x11U << 26 | 0x07U << 21,  // mtc1
      0x11U << 26 | 0x09U << 21,
  };
  for (const std::uint32_t instruction : others) {
    EXPECT_EQ(read_at_pc(instruction, i_type(lw, a0, t0, 2)).code, fault_code::other)
        << std::hex << instruction;
  }
}

}  // namespace
}  // namespace velmorick
