// A standard output that takes the complete run only up to a file-size
// limit, on Linux, where a limit of the child's is set: everything written
// stays, one report on standard error, exit status 1, never a signal death.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_output.h"
#include "golden.h"
#include "report.h"
#include "target.h"

namespace velmorick::e2e {
namespace {

using testing::report;

const std::string complete_input = "5\n3\n9\n3\n-2\n7\n0\n";
const std::string write_failed = report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "s-fileio:1083");
const std::string finalization_failed = report("PROGRAM_ERROR", "a-textio:1194");

// One write of the complete run: its length, whether it is a single
// character (a line terminator) and the column before it.
struct write_unit {
  std::size_t length;
  bool single_char;
  int col_before;
};

std::vector<write_unit> complete_run_writes() {
  std::vector<write_unit> writes{{introduction.size(), false, 1}};
  for (int turn = 1; turn <= 7; ++turn) {
    if (turn > 1) writes.push_back({1, true, 1 + (11 * (turn - 1))});
    writes.push_back({prompt.size(), false, 1});
    writes.push_back({1, true, 1});
    writes.push_back({17, false, 1});
    for (int field = 0; field < turn; ++field) writes.push_back({11, false, 1 + (11 * field)});
  }
  writes.push_back({1, true, 78});
  writes.push_back({27, false, 1});
  writes.push_back({1, true, 28});
  return writes;
}

// A cut inside a write fails that write; a line left open makes the
// finalization's terminator fail too, and that failure is what is reported.
std::string report_for_cut(std::size_t limit) {
  std::size_t end = 0;
  for (const auto& w : complete_run_writes()) {
    end += w.length;
    if (end <= limit) continue;
    if (w.col_before != 1) return finalization_failed;
    return w.single_char ? report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:1194") : write_failed;
  }
  return "";
}

TEST(write_failure, file_size_limit_at_every_byte_of_a_complete_run) {
  const std::string golden = golden_run;
  const auto writes = complete_run_writes();
  ASSERT_EQ(writes.size(), 59U);
  std::size_t total = 0;
  for (const auto& w : writes) total += w.length;
  ASSERT_EQ(total, golden.size());

  for (std::size_t limit = 0; limit <= golden.size(); ++limit) {
    run_options o;
    o.input = complete_input;
    o.out = output_kind::file;
    o.file_size_limit = static_cast<long>(limit);
    const run_result r = run_program(the_target().program, o);
    const std::string expected_err = report_for_cut(limit);
    ASSERT_EQ(r.term_signal, 0) << "limit " << limit;
    ASSERT_EQ(r.out, golden.substr(0, limit)) << "limit " << limit;
    ASSERT_EQ(r.err, expected_err) << "limit " << limit;
    ASSERT_EQ(r.status, expected_err.empty() ? 0 : 1) << "limit " << limit;
  }
}

TEST(write_failure, all_but_the_final_terminator) {
  const std::string golden = golden_run;
  run_options o;
  o.input = complete_input;
  o.out = output_kind::file;
  o.file_size_limit = static_cast<long>(golden.size() - 1);
  const run_result r = run_program(the_target().program, o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.term_signal, 0) << "killed by a signal";
  EXPECT_EQ(r.out, golden.substr(0, golden.size() - 1));
  EXPECT_EQ(r.err, finalization_failed);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace velmorick::e2e
