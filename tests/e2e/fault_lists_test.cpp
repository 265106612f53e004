// Every architecture of the table lists only faults that the end-to-end
// cases have rows for, each once: a slip in a row shows here, on this
// machine, before its kernel leg runs.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.h"

namespace velmorick::e2e {
namespace {

TEST(architecture_table, lists_only_faults_of_the_cases) {
  // "arch=faults" for each row, split by blanks.
  std::istringstream rows(VELMORICK_ARCHITECTURE_FAULTS);
  int count = 0;
  for (std::string row; rows >> row; ++count) {
    const auto equals = row.find('=');
    ASSERT_NE(equals, std::string::npos) << row;
    EXPECT_EQ(fault_list_problems("linux", row.substr(equals + 1)), std::vector<std::string>{})
        << "the faults of " << row.substr(0, equals);
  }
  EXPECT_GT(count, 0);
}

TEST(architecture_table, a_slip_is_seen) {
  EXPECT_EQ(fault_list_problems("linux", "misaligned|misaligned:invalid_operand|misalinged"),
            (std::vector<std::string>{"misaligned listed twice", "no fault row called misalinged"}));
  EXPECT_EQ(fault_list_problems("plan9", "-"), std::vector<std::string>{"no platform called plan9"});
}

}  // namespace
}  // namespace velmorick::e2e
