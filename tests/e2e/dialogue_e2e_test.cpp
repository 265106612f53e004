// Whole runs of the real program: standard output, standard error and the
// exit status, byte for byte.

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "expected_output.h"
#include "golden.h"
#include "run_program.h"

namespace velmorick::e2e {
namespace {

const std::string program = VELMORICK_PROGRAM;
const std::string bad_integer =
    report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18");
const std::string end_of_input = report("QEL.IO_EXCEPTIONS.END_ERROR", "a-textio:409");

// The checks are EXPECT, not ASSERT, so one bad run shows its timeout, signal, both streams and
// status together. PrintToString escapes control characters, which keeps a CR, tab or form feed in
// the input visible in the failure message.
void expect_run(const run_options& options, const std::string& out, const std::string& err, int status) {
  const run_result r = run_program(program, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.out, out) << "input: " << ::testing::PrintToString(options.input);
  EXPECT_EQ(r.err, err) << "input: " << ::testing::PrintToString(options.input);
  EXPECT_EQ(r.status, status) << "input: " << ::testing::PrintToString(options.input);
}

TEST(complete_run, golden_output_from_a_pipe_and_a_file) {
  // Ties the computed output to the golden text, since the tests of other values have only
  // expected_output to compare with.
  EXPECT_EQ(expected_output({5, 3, 9, 3, -2, 7, 0}), golden_run);
  for (const auto in : {input_kind::pipe, input_kind::file}) {
    run_options o;
    o.input = "5\n3\n9\n3\n-2\n7\n0\n";
    o.in = in;
    expect_run(o, golden_run, "", 0);
  }
}

TEST(complete_run, spellings_and_layouts_of_the_same_values) {
  // The first four spell the same seven values: 16#9# is 9, 2#11# is 3, 7E0 is 7 and -0 is 0. The
  // failing input must stay last, because the loop bound 4 and the index 4 below rely on that
  // order.
  const char* inputs[] = {
      "5\r\n3\r\n9\r\n3\r\n-2\r\n7\r\n0\r\n",
      "5 3 9\n3\t-2\n\n\n   7 0",
      "+5\n0003\n16#9#\n2#11#\n-2\n7E0\n-0 and then text that is never read",
      "5\n3\n9\n3\n-2\n7\n0\nx\n",
      "\t 5 \t\n8:3:\n9_\n",  // the third value fails: 9_ is not an integer
  };
  for (int i = 0; i < 4; ++i) {
    run_options o;
    o.input = inputs[i];
    expect_run(o, golden_run, "", 0);
  }
  run_options o;
  o.input = inputs[4];
  expect_run(o, expected_output({5, 3}), bad_integer, 1);
}

TEST(complete_run, value_sequences) {
  const std::vector<std::vector<std::int32_t>> sequences = {
      {INT_MIN, INT_MAX, INT_MIN, 0, INT_MAX, -1, INT_MIN},
      {7, 6, 5, 4, 3, 2, 1},
      {1, 2, 3, 4, 5, 6, 7},
      {4, 4, 4, 4, 4, 4, 4},
  };
  for (const auto& values : sequences) {
    // Fresh options for each sequence, as the input is built by appending.
    run_options o;
    for (const auto v : values) o.input += std::to_string(v) + "\n";
    expect_run(o, expected_output(values), "", 0);
  }
  // INT_MIN takes all 11 characters of its field, so the three smallest values print with no blank
  // between them. The literal checks expected_output itself.
  const std::string extremes_last_line =
      "-2147483648-2147483648-2147483648         -1          0 2147483647 2147483647\n"
      "this Program ended normally\n";
  const std::string out = expected_output(sequences[0]);
  EXPECT_EQ(out.substr(out.size() - extremes_last_line.size()), extremes_last_line);
}

TEST(complete_run, arguments_change_nothing) {
  run_options o;
  o.input = "5\n3\n9\n3\n-2\n7\n0\n";
  o.args = {"--help", "-x", "16#FF#"};
  expect_run(o, golden_run, "", 0);
}

TEST(complete_run, form_feed_is_skipped_only_in_a_file) {
  run_options o;
  o.input = "\f5\n3\n9\n3\n-2\n7\n0\n";
  o.in = input_kind::file;
  expect_run(o, golden_run, "", 0);
  // Only the kind of input changes. From the pipe the first value already fails, so the output
  // stops after the first prompt.
  o.in = input_kind::pipe;
  expect_run(o, expected_output({}), bad_integer, 1);
}

TEST(failed_run, bad_or_missing_input_at_any_turn) {
  const std::vector<std::int32_t> six = {1, 2, 3, 4, 5, 6};
  for (std::size_t turn = 1; turn <= 7; ++turn) {
    // Turn 1 gives no values before the failure, turn 7 gives all six.
    const std::vector<std::int32_t> before(six.begin(), six.begin() + static_cast<long>(turn - 1));
    std::string given;
    for (const auto v : before) given += std::to_string(v) + "\n";
    run_options o;
    o.input = given + "x\n";
    expect_run(o, expected_output(before), bad_integer, 1);
    // One more than INT_MAX, reported just as the letter is.
    o.input = given + "2147483648\n";
    expect_run(o, expected_output(before), bad_integer, 1);
    // At turn 1 this input is wholly empty.
    o.input = given;
    expect_run(o, expected_output(before), end_of_input, 1);
    o.input = given + "12#\n";
    expect_run(o, expected_output(before), report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tigeau:59"), 1);
  }
}

TEST(failed_run, value_then_end_of_input_without_line_end) {
  run_options o;
  // The end of input also ends the 6, so that value is still listed and the failure belongs to
  // turn seven.
  o.input = "1 2 3 4 5 6";
  expect_run(o, expected_output({1, 2, 3, 4, 5, 6}), end_of_input, 1);
  o.input = "1 2 3 4 5 6 7";
  expect_run(o, expected_output({1, 2, 3, 4, 5, 6, 7}), "", 0);
}

}  // namespace
}  // namespace velmorick::e2e
