// The failure path on Windows, in child processes: a structured exception
// ends the run through the top-level filter, whatever C++ frames lie
// between, and the conversions in force where it struck still apply.

#include <cstdlib>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commit_fault.h"
#include "console/integer_reader.h"
#include "console/text_output.h"
#include "console/text_stream.h"
#include "failure/exception_data.h"
#include "failure/fault_handler.h"
#include "failure/runtime_state.h"
#include "fake_stream.h"
#include "run/finalization.h"

namespace velmorick::testing {
namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

// What the child wrote on standard error as the test reads it back: the
// capture reads in text mode, so each CR LF of the report arrives as LF.
std::string report(const std::string& name, const std::string& message) {
  return "\nraised " + name + (message.empty() ? "" : " : " + message) + "\n";
}

// An input stream whose reads commit a fault.
class faulting_input final : public platform_stream {
 public:
  int read_byte() override {
    commit_fault("divide_by_zero");
    return end_of_input;
  }
  bool unread_byte(int) override { return true; }
  bool write_block(const char*, std::size_t) override { return false; }
  bool write_char(char) override { return false; }
  bool is_regular_file() override { return false; }
  void make_unbuffered() override {}
};

// An output stream whose single-character writes commit a fault.
class faulting_terminator final : public platform_stream {
 public:
  int read_byte() override { return end_of_input; }
  bool unread_byte(int) override { return true; }
  bool write_block(const char*, std::size_t) override { return true; }
  bool write_char(char) override {
    commit_fault("divide_by_zero");
    return true;
  }
  bool is_regular_file() override { return false; }
  void make_unbuffered() override {}
};

// Run in the child: the fault handler in force, the streams on the given
// input and output and the real standard error.
void start(platform_stream& input, platform_stream& output) {
  reset_floating_point();
  install_SEH_handler();
  runtime_finalized = false;
  init_standard_streams({&input, &output, platform_standard_streams().error});
}

TEST(windows_failure_path, a_fault_is_reported_through_the_filter) {
  EXPECT_EXIT(
      {
        fake_stream in;
        fake_stream out;
        start(in, out);
        commit_fault("divide_by_zero");
      },
      ExitedWithCode(1), Eq(report("CONSTRAINT_ERROR", "EXCEPTION_INT_DIVIDE_BY_ZERO")));
}

TEST(windows_failure_path, no_catch_clause_takes_a_fault) {
  EXPECT_EXIT(
      {
        fake_stream in;
        fake_stream out;
        start(in, out);
        try {
          commit_fault("null_read");
        } catch (...) {
          std::_Exit(3);
        }
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION")));
}

TEST(windows_failure_path, a_fault_while_get_runs_is_the_readers_data_error) {
  EXPECT_EXIT(
      {
        faulting_input in;
        fake_stream out;
        start(in, out);
        (void)get();
      },
      ExitedWithCode(1),
      Eq(report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18")));
}

TEST(windows_failure_path, a_fault_during_the_finalization_is_a_program_error) {
  EXPECT_EXIT(
      {
        fake_stream in;
        faulting_terminator out;
        start(in, out);
        put("x");
        finalize_run();
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", "EXCEPTION_INT_DIVIDE_BY_ZERO")));
}

TEST(windows_failure_path, a_write_failure_on_the_fault_path_is_a_program_error) {
  EXPECT_EXIT(
      {
        fake_stream in;
        fake_stream out;
        start(in, out);
        put("x");
        out.fail_write_at = 1;
        commit_fault("null_read");
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", "a-textio:1194")));
}

}  // namespace
}  // namespace velmorick::testing
