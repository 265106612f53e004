// Whatever goes wrong, the run ends the program's way: everything written
// stays, one report on standard error, exit status 1, never a signal death.

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_output.h"
#include "golden.h"
#include "run_program.h"

namespace velmorick::e2e {
namespace {

const std::string program = VELMORICK_PROGRAM;
const std::string probe = VELMORICK_PROBE;
const std::string complete_input = "5\n3\n9\n3\n-2\n7\n0\n";

const std::string write_failed = report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "s-fileio:1083");
const std::string finalization_failed = report("PROGRAM_ERROR", "a-textio:1194");

void expect_ended(const run_result& r, const std::string& out, const std::string& err) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.term_signal, 0) << "killed by a signal";
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, 1);
}

TEST(write_failure, output_that_takes_nothing) {
  for (const auto out : {output_kind::dev_full, output_kind::closed, output_kind::broken_pipe}) {
    run_options o;
    o.input = complete_input;
    o.out = out;
    expect_ended(run_program(program, o), "", write_failed);
  }
}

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
    if (turn > 1) writes.push_back({1, true, 1 + 11 * (turn - 1)});
    writes.push_back({prompt.size(), false, 1});
    writes.push_back({1, true, 1});
    writes.push_back({17, false, 1});
    for (int field = 0; field < turn; ++field) writes.push_back({11, false, 1 + 11 * field});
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
    const run_result r = run_program(program, o);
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
  expect_ended(run_program(program, o), golden.substr(0, golden.size() - 1), finalization_failed);
}

TEST(standard_error, closed_loses_the_report_not_the_status) {
  run_options o;
  o.input = "1\nx\n";
  o.stderr_closed = true;
  expect_ended(run_program(program, o), expected_output({1}), "");
  o.input = complete_input;
  o.out = output_kind::dev_full;
  expect_ended(run_program(program, o), "", "");
}

TEST(read_failure, standard_input_a_directory_or_closed) {
  for (const auto in : {input_kind::directory, input_kind::closed}) {
    run_options o;
    o.in = in;
    expect_ended(run_program(program, o), expected_output({}),
                 report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:778"));
  }
}

TEST(heap_exhaustion, at_every_cell) {
  const std::vector<std::int32_t> values = {5, 3, 9, 3, -2, 7, 0};
  for (int nth = 1; nth <= 7; ++nth) {
    run_options o;
    o.input = complete_input;
    o.env = {"VELMORICK_PROBE_FAIL_CELL=" + std::to_string(nth)};
    const std::vector<std::int32_t> before(values.begin(), values.begin() + nth - 1);
    expect_ended(run_program(probe, o), expected_output(before), report("STORAGE_ERROR", "heap exhausted"));
  }
}

#ifndef VELMORICK_SANITIZED
// The sanitizers catch these faults themselves, before the program's own
// handler sees them; these cases run in the plain build only.
TEST(processor_fault, each_fault_x86_64_can_commit) {
  const struct {
    const char* fault;
    const char* name;
    const char* message;
  } faults[] = {
      {"null_read", "PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION"},
      {"guarded_read", "STORAGE_ERROR", "stack overflow (or erroneous memory access)"},
      {"stack_overflow", "STORAGE_ERROR", "EXCEPTION_STACK_OVERFLOW"},
      {"divide_by_zero", "CONSTRAINT_ERROR", "EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {"misaligned", "CONSTRAINT_ERROR", "EXCEPTION_DATATYPE_MISALIGNMENT"},
      {"single_step", "PROGRAM_ERROR", "EXCEPTION_SINGLE_STEP"},
      {"breakpoint", "PROGRAM_ERROR", "unhandled signal"},
      {"illegal_instruction", "PROGRAM_ERROR", "unhandled signal"},
      // A privileged instruction in user mode is a general protection
      // fault, which Linux reports as SIGSEGV.
      {"privileged_instruction", "PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION"},
  };
  for (const auto& f : faults) {
    run_options o;
    o.input = complete_input;
    o.env = {std::string("VELMORICK_PROBE_FAULT=") + f.fault};
    SCOPED_TRACE(f.fault);
    expect_ended(run_program(probe, o), expected_output({}), report(f.name, f.message));
  }
}
#endif

}  // namespace
}  // namespace velmorick::e2e
