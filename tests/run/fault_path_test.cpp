// The failure path of a processor fault, in child processes, on every
// platform: the fault ends the run through the program's handler whatever
// C++ frames lie between, and the conversions in force where it struck
// still apply. A death test reads what the child wrote on standard error in
// text mode: on Windows each CR LF of the report arrives as LF.

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commit_fault.h"
#include "console/integer_reader.h"
#include "console/text_output.h"
#include "console/text_stream.h"
#include "failure/exception_data.h"
#include "failure/fault_handler.h"
#include "fake_stream.h"
#include "report.h"
#include "run/finalization.h"

namespace velmorick::testing {
namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

// The sanitizers take the faults before the program's handler does.
#ifndef VELMORICK_SANITIZED

// Run in the child: the fault handler in force, the streams on the given
// input and output and the real standard error.
void start(platform_stream& input, platform_stream& output) {
  reset_floating_point();
  install_SEH_handler();
  init_standard_streams({&input, &output, platform_standard_streams().error});
}

const constraint_fault& fault = committed_constraint_fault;

// An input stream whose reads commit the fault.
class faulting_input final : public platform_stream {
 public:
  bool write_block(const char*, std::size_t) override { return false; }
  bool write_char(char) override { return false; }
  bool is_regular_file() override { return false; }
  void make_unbuffered() override {}

 private:
  int underflow() override {
    commit_fault(fault.name);
    return end_of_input;
  }
};

// An output stream whose writes at the end of the run commit the fault.
class faulting_terminator final : public platform_stream {
 public:
  bool write_block(const char*, std::size_t) override { return true; }
  bool write_char(char) override { return true; }
  bool write_direct(const char*, std::size_t) override {
    commit_fault(fault.name);
    return true;
  }
  bool is_regular_file() override { return false; }
  void make_unbuffered() override {}

 private:
  int underflow() override { return end_of_input; }
};

// Standard output on the channel of standard error, the one a death test
// sees: what the run wrote, then the report.
// cppcheck-suppress returnTempReference ; error points at a static stream, not into the temporary
platform_stream& output_seen_with_the_report() { return *platform_standard_streams().error; }

TEST(fault_path, a_fault_keeps_its_error) {
  EXPECT_EXIT(
      {
        fake_stream in;
        start(in, output_seen_with_the_report());
        put_line("before");
        commit_fault(fault.name);
      },
      ExitedWithCode(1), Eq("before\n" + report("CONSTRAINT_ERROR", fault.message)));
}

TEST(fault_path, no_catch_clause_takes_a_fault) {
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

TEST(fault_path, a_fault_while_get_runs_is_the_readers_data_error) {
  EXPECT_EXIT(
      {
        faulting_input in;
        start(in, output_seen_with_the_report());
        put("open line");
        (void)get();
      },
      ExitedWithCode(1),
      Eq("open line\n" + report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18")));
}

TEST(fault_path, a_fault_during_the_finalization_is_a_program_error) {
  EXPECT_EXIT(
      {
        fake_stream in;
        faulting_terminator out;
        start(in, out);
        put("x");
        finalize_run();
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", fault.message)));
}

TEST(fault_path, a_fault_in_the_finalization_after_an_error_is_a_program_error) {
  EXPECT_EXIT(
      {
        fake_stream in("x\n");
        faulting_terminator out;
        start(in, out);
        put("x");
        (void)get();
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", fault.message)));
}

// A second fault while the first is handled, here in the line end of the
// handler's finalization, ends the run at once: status 1, nothing more
// written. Also after a first fault whose address test found the byte
// 4096 above readable: the probe leaves nothing behind for the second.
TEST(fault_path, a_fault_on_the_fault_path_ends_the_run_at_once) {
  for (const char* first : {"null_read", "guarded_read"}) {
    EXPECT_EXIT(
        {
          fake_stream in;
          faulting_terminator out;
          start(in, out);
          put("x");
          commit_fault(first);
        },
        ExitedWithCode(1), Eq(""))
        << first;
  }
}

TEST(fault_path, a_write_failure_on_the_fault_path_is_a_program_error) {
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

#endif

}  // namespace
}  // namespace velmorick::testing
