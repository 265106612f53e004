// The end-to-end cases of every platform against the target the build
// configured: the real program (or probe) as a child process, its standard
// output, standard error and exit status compared byte for byte, with the
// line ends the target's text mode writes.

#include <signal.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.h"
#include "expected_output.h"
#include "golden.h"
#include "report.h"
#include "target.h"

namespace velmorick::e2e {

// Failure messages name the case, not its bytes.
void PrintTo(const e2e_case& c, std::ostream* os) { *os << c.name; }

namespace {

class target_run : public ::testing::TestWithParam<e2e_case> {};

TEST_P(target_run, gives_the_expected_streams_and_status) {
  const e2e_case& c = GetParam();
  const target& t = the_target();
  const run_result r = run_target(c.probe ? t.probe : t.program, c.run);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.term_signal, 0) << "killed by a signal";
  EXPECT_EQ(r.out, as_written(c.out)) << "input: " << ::testing::PrintToString(c.run.input);
  EXPECT_EQ(r.err, as_written(c.err)) << "input: " << ::testing::PrintToString(c.run.input);
  EXPECT_EQ(r.status, c.status) << "input: " << ::testing::PrintToString(c.run.input);
}

std::string case_name(const ::testing::TestParamInfo<e2e_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(complete_run, target_run, ::testing::ValuesIn(complete_run_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(failed_run, target_run, ::testing::ValuesIn(failed_run_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(stream_failure, target_run, ::testing::ValuesIn(stream_failure_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(heap_exhaustion, target_run, ::testing::ValuesIn(heap_exhaustion_cases()),
                         case_name);
#ifndef VELMORICK_SANITIZED
// The sanitizers catch these faults themselves, before the program's own
// handler sees them; these cases run in the plain builds only.
INSTANTIATE_TEST_SUITE_P(processor_fault, target_run,
                         ::testing::ValuesIn(processor_fault_cases(the_target().platform,
                                                                   the_target().faults)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(hostile_process, target_run,
                         ::testing::ValuesIn(hostile_process_cases(the_target().platform,
                                                                   the_target().faults)),
                         case_name);
#endif

TEST(target, lists_only_faults_of_the_cases) {
  EXPECT_EQ(fault_list_problems(the_target().platform, the_target().faults), std::vector<std::string>{});
}

TEST(expected_output, is_the_golden_run_for_its_values) {
  EXPECT_EQ(expected_output({5, 3, 9, 3, -2, 7, 0}), golden_run);
  const std::string extremes_last_line =
      "-2147483648-2147483648-2147483648         -1          0 2147483647 2147483647\n"
      "this Program ended normally\n";
  const std::string out = expected_output({INT_MIN, INT_MAX, INT_MIN, 0, INT_MAX, -1, INT_MIN});
  EXPECT_EQ(out.substr(out.size() - extremes_last_line.size()), extremes_last_line);
  EXPECT_EQ(crlf(golden_run).size(), std::string(golden_run).size() + 30) << "30 lines, each with a CR added";
}

// The test types into a pipe whose reader may go away.
class typed_session : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = ::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { ::signal(SIGPIPE, previous_); }

 private:
  sighandler_t previous_ = SIG_DFL;
};

// Each value is typed only once its prompt has arrived through the pipe: a
// buffered standard output would leave the test waiting for a prompt that
// never comes.
TEST_F(typed_session, each_prompt_arrives_before_the_program_waits) {
  typed_run run(command(the_target().program));
  ASSERT_TRUE(run.started());
  const std::string prompt = as_written(e2e::prompt);
  const char* values[] = {"5", "3", "9", "3", "-2", "7", "0"};
  for (std::size_t turn = 1; turn <= 7; ++turn) {
    ASSERT_TRUE(run.wait_for(prompt, turn)) << "turn " << turn << ", screen so far:\n" << run.screen;
    ASSERT_TRUE(run.type(as_written(std::string(values[turn - 1]) + "\n")));
  }
  ASSERT_TRUE(run.wait_for(as_written("this Program ended normally\n"), 1)) << run.screen;
  run.finish();
  EXPECT_EQ(run.screen, as_written(golden_run));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The reader goes away while the program waits for the second value: the
// line terminator written next fails.
TEST_F(typed_session, the_reader_of_standard_output_goes_away) {
  typed_run run(command(the_target().program));
  ASSERT_TRUE(run.started());
  const std::string prompt = as_written(e2e::prompt);
  ASSERT_TRUE(run.wait_for(prompt, 1));
  ASSERT_TRUE(run.type(as_written("5\n")));
  ASSERT_TRUE(run.wait_for(prompt, 2));
  EXPECT_EQ(run.screen, as_written(expected_output({5})));
  run.close_output();
  ASSERT_TRUE(run.type(as_written("3\n")));
  run.finish();
  EXPECT_EQ(run.err, as_written(testing::report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:1194")));
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace velmorick::e2e
