/*
 * Follows the standard streams from init_standard_streams through output to finalize, and checks
 * that the fault_path words keep in step with them. Initialising links the three streams into one
 * open list and binds them to fake channels; output then moves the columns, and finalize ends an
 * unfinished line and empties the list. Finalizing works from the head of that list, so a failure
 * part way leaves the remaining streams on it.
 */
#include "console/text_stream.h"

#include <gtest/gtest.h>

#include "console/fault_path_state.h"
#include "console/text_output.h"
#include "console_fixture.h"
#include "failure/exception_data.h"

namespace velmorick::testing {
namespace {

class text_stream_test : public console_fixture {};

TEST_F(text_stream_test, start_up_state) {
  out.regular_file = true;
  // Called again here because is_regular_file is filled in from the channel at start-up, and the
  // flag has only just been set.
  init_standard_streams({&in, &out, &err});
  EXPECT_EQ(current_input(), standard_input());
  EXPECT_EQ(current_output(), standard_output());
  EXPECT_EQ(current_error(), standard_error());
  EXPECT_EQ(open_files(), standard_error());
  EXPECT_EQ(standard_error()->next_open, standard_output());
  EXPECT_EQ(standard_output()->next_open, standard_input());
  EXPECT_EQ(mode(*standard_input()), file_mode::in_file);
  EXPECT_EQ(mode(*standard_output()), file_mode::out_file);
  EXPECT_FALSE(standard_input()->is_regular_file);
  EXPECT_TRUE(standard_output()->is_regular_file);
  EXPECT_TRUE(out.unbuffered);
  EXPECT_TRUE(err.unbuffered);
  EXPECT_FALSE(in.unbuffered);
}

TEST_F(text_stream_test, finalize_ends_a_partial_line_once) {
  put("this Program ended normally");
  EXPECT_EQ(col(*standard_output()), 28);
  finalize();
  finalize();
  EXPECT_EQ(out.written(), "this Program ended normally\n");
  EXPECT_TRUE(err.writes.empty());
  EXPECT_EQ(open_files(), nullptr);
  EXPECT_EQ(current_output(), nullptr);
  EXPECT_EQ(current_input(), nullptr);
}

TEST_F(text_stream_test, finalize_at_line_start_writes_nothing) {
  put_line("done");
  finalize();
  EXPECT_EQ(out.written(), "done\n");
}

TEST_F(text_stream_test, terminate_line_ends_an_open_line_or_an_empty_file) {
  const struct {
    bool standard;
    file_mode mode;
    count line;
    count col;
    const char* written;
  } cases[] = {
      {true, file_mode::out_file, 1, 1, ""},     {true, file_mode::out_file, 3, 5, "\n"},
      {false, file_mode::out_file, 1, 1, "\n"},  {false, file_mode::out_file, 2, 1, ""},
      {false, file_mode::append_file, 1, 1, ""}, {false, file_mode::out_file, 2, 4, "\n"},
      {false, file_mode::in_file, 1, 7, ""},
  };
  for (const auto& c : cases) {
    fake_stream handle;
    text_stream file;
    file.handle = &handle;
    file.is_standard_stream = c.standard;
    file.mode = c.mode;
    file.line = c.line;
    set_col(&file, c.col);
    terminate_line(&file);
    EXPECT_EQ(handle.written(), c.written) << "line " << c.line << " col " << c.col;
  }
}

// The word the failure path reads says what col says, after each step.
TEST_F(text_stream_test, the_line_words_follow_the_columns) {
  using step = void (*)();
  // The rows run in order on the same streams, so each expected pair includes what earlier rows
  // left open: "c" opens the output line while the error line is still open, and the next row
  // closes only the error line.
  const struct {
    step run;
    int output_open;
    int error_open;
  } steps[] = {
      {[] { put(""); }, 0, 0},       {[] { put("ab"); }, 1, 0},
      {[] { put_line("x"); }, 0, 0}, {[] { put(-7, 11, 10); }, 1, 0},
      {[] { new_line(2); }, 0, 0},   {[] { put(standard_error(), "e"); }, 0, 1},
      {[] { put("c"); }, 1, 1},      {[] { new_line(standard_error(), 1); }, 1, 0},
  };
  int n = 0;
  for (const auto& s : steps) {
    s.run();
    EXPECT_EQ(fault_path.output.open, s.output_open) << "step " << n;
    EXPECT_EQ(fault_path.output.open != 0, col(*standard_output()) != 1) << "step " << n;
    EXPECT_EQ(fault_path.error.open, s.error_open) << "step " << n;
    ++n;
  }
  // The last row leaves the output line open, so this reset has a 1 to clear.
  init_standard_streams({&in, &out, &err});
  EXPECT_EQ(fault_path.output.open, 0);
  EXPECT_EQ(fault_path.error.open, 0);
}

// Start-up is the one reset of the failure path's words: a second run
// finalizes again, on its own channel.
TEST_F(text_stream_test, start_up_makes_the_failure_path_afresh) {
  put("a");
  finalize();
  fake_stream second;
  init_standard_streams({&in, &second, &err});
  EXPECT_EQ(fault_path.runtime_finalized, 0);
  EXPECT_EQ(fault_path.output.channel.load(), &second);
  EXPECT_EQ(fault_path.error.channel.load(), &err);
  put("b");
  finalize();
  EXPECT_EQ(out.written(), "a\n");
  EXPECT_EQ(second.written(), "b\n");
}

TEST_F(text_stream_test, a_failed_terminator_stops_the_closing) {
  put("x");
  // The "x" has used up the one character allowed, so the terminator is what fails.
  out.fail_write_at = 1;
  try {
    finalize();
    FAIL() << "nothing raised";
  } catch (const exception_occurrence& raised) {
    EXPECT_EQ(raised.id, &device_error);
    EXPECT_EQ(raised.message(), "a-textio:1194");
  }
  // The error stream, first in the list, has already been closed at this point.
  EXPECT_EQ(open_files(), standard_output()) << "standard_input was never reached";
}

}  // namespace
}  // namespace velmorick::testing
