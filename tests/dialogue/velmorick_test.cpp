/*
 * Runs the whole dialogue on typed input and compares what it writes with the expected text. start
 * supplies the input, velmorick reads seven values and gets its cells from the function passed to
 * it, and finalize adds the last line end; a test that leaves out finalize sees the output without
 * it.
 */
#include "dialogue/velmorick.h"

#include <string>

#include <gtest/gtest.h>

#include "console/text_stream.h"
#include "console_fixture.h"
#include "failure/exception_data.h"
#include "golden.h"

namespace velmorick::testing {
namespace {

class dialogue : public console_fixture {};

const std::string introduction =
    "This program takes in 7 integers and organizes them in ascending order as it takes them. "
    "The prompts provide instructions.\n";
const std::string prompt = "Enter the value you wish to add to the list. \n";

TEST_F(dialogue, complete_run_makes_59_writes) {
  start("5\n3\n9\n3\n-2\n7\n0\n");
  velmorick(&new_cell);
  finalize();
  // The 28 fields counted below are 1 + 2 + 3 + 4 + 5 + 6 + 7, since each turn shows the list as
  // it stands.
  EXPECT_EQ(out.written(), golden_run);
  // 1 introduction + 7 x (prompt, empty line, header) + 28 fields
  // + 6 line ends between turns + 1 before the closing text + the closing
  // text + the final LF.
  EXPECT_EQ(out.writes.size(), 59U);
  EXPECT_TRUE(err.writes.empty());
  EXPECT_EQ(in.unread(), "\n") << "nothing after the seventh value is read";
}

TEST_F(dialogue, output_depends_only_on_the_values) {
  // Blanks, tabs and line feeds, even several together, separate values alike, and reading stops
  // right after the 0.
  start("5 3\t9\n\n   3 -2 7 0 trailing text never read");
  velmorick(&new_cell);
  finalize();
  EXPECT_EQ(out.written(), golden_run);
  EXPECT_EQ(in.unread(), " trailing text never read");
}

TEST_F(dialogue, stops_at_the_turn_whose_value_fails) {
  // Six turns succeed and x fails as the seventh value, after its prompt has gone out.
  start("1\n2\n3\n4\n5\n6\nx\n");
  EXPECT_THROW(velmorick(&new_cell), exception_occurrence);
  const std::string shown = out.written();
  // With a shorter text the unsigned subtraction below would wrap, and substr would throw.
  ASSERT_GE(shown.size(), prompt.size());
  EXPECT_EQ(shown.substr(shown.size() - prompt.size()), prompt);
  EXPECT_EQ(shown.find("this Program"), std::string::npos);
  EXPECT_EQ(col(*standard_output()), 1);

  start("x\n");
  EXPECT_THROW(velmorick(&new_cell), exception_occurrence);
  EXPECT_EQ(out.written(), introduction + prompt);
}

TEST_F(dialogue, extremes_fill_their_fields) {
  start("-2147483648 2147483647 -2147483648 0 2147483647 -1 -2147483648\n");
  velmorick(&new_cell);
  const std::string shown = out.written();
  // -2147483648 has 11 characters, the full width of a field, so such neighbours touch without a
  // blank between them.
  const std::string last_line =
      "-2147483648-2147483648-2147483648         -1          0 2147483647 2147483647\n"
      "this Program ended normally";
  EXPECT_EQ(shown.substr(shown.size() - last_line.size()), last_line);
}

}  // namespace
}  // namespace velmorick::testing
