// Whole runs of the cross-built program under Wine: standard output,
// standard error and the exit status, byte for byte. The C runtime's text
// mode writes every line terminator as CR LF, on standard output and in the
// report on standard error alike, and reads CR LF as one LF.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_output.h"
#include "golden.h"
#include "run_program.h"

namespace velmorick::e2e {
namespace {

const std::string wine = VELMORICK_WINE64;
const std::string program = VELMORICK_PROGRAM;
// Runs that need a heap failure or a processor fault start the probe instead of the program and
// choose the failure through an environment variable.
const std::string probe = VELMORICK_PROBE;
// Seven values, each ended by LF alone, so the runs that use it also show that input without any
// CR is accepted.
const std::string complete_input = "5\n3\n9\n3\n-2\n7\n0\n";

// The text as a CR LF platform writes it: each LF as CR LF.
std::string crlf(const std::string& text) {
  std::string out;
  // A CR already in the text is kept, so "\r\n" would come out as "\r\r\n"; callers pass text that
  // has LF only.
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string windows_report(const std::string& name, const std::string& message) {
  return crlf(report(name, message));
}

const std::string bad_integer =
    windows_report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18");
const std::string end_of_input = windows_report("QEL.IO_EXCEPTIONS.END_ERROR", "a-textio:409");
const std::string write_failed = windows_report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "s-fileio:1083");

run_result run_exe(const std::string& exe, run_options options) {
  // The copy of the options is changed, not the caller's. The exe goes ahead of the other
  // arguments because Wine takes the first one as the program to run and hands it the rest.
  options.args.insert(options.args.begin(), exe);
  return run_program(wine, options);
}

void expect_run(const std::string& exe, const run_options& options, const std::string& out,
                const std::string& err, int status) {
  const run_result r = run_exe(exe, options);
  // All five checks are non-fatal, so one bad run shows every difference at once. PrintToString
  // escapes the input, which makes a CR, a tab or a form feed visible in the message.
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.out, out) << "input: " << ::testing::PrintToString(options.input);
  EXPECT_EQ(r.err, err) << "input: " << ::testing::PrintToString(options.input);
  EXPECT_EQ(r.status, status) << "input: " << ::testing::PrintToString(options.input);
}

std::string values_input(const std::vector<std::int32_t>& values, const std::string& line_end) {
  std::string input;
  // The last value gets a line end too, and an empty list gives empty input.
  for (const auto v : values) input += std::to_string(v) + line_end;
  return input;
}

TEST(windows_complete_run, every_line_ends_with_crlf) {
  const std::string out = crlf(golden_run);
  // The text must grow by one byte for each of its 30 line ends; this checks crlf itself before
  // the runs below rely on it.
  ASSERT_EQ(out.size(), std::string(golden_run).size() + 30) << "30 lines, each with a CR added";
  for (const auto in : {input_kind::pipe, input_kind::file}) {
    run_options o;
    o.input = complete_input;
    o.in = in;
    expect_run(program, o, out, "", 0);
  }
}

TEST(windows_complete_run, crlf_input_and_other_layouts) {
  // Each layout spells the values 5 3 9 3 -2 7 0: mixed line ends, no final line end, several
  // values on a line, and other notations, where 16#9# is 9, 2#11# is 3, 7E0 is 7 and -0 is 0. One
  // golden text therefore fits them all.
  const char* inputs[] = {
      "5\r\n3\r\n9\r\n3\r\n-2\r\n7\r\n0\r\n",
      "5\r\n3\n9\r\n3\n-2\r\n7\n0",
      "5 3 9\r\n3\t-2\r\n\r\n\r\n   7 0",
      "+5\r\n0003\r\n16#9#\r\n2#11#\r\n-2\r\n7E0\r\n-0 and then text that is never read",
  };
  for (const char* input : inputs) {
    for (const auto in : {input_kind::pipe, input_kind::file}) {
      run_options o;
      o.input = input;
      o.in = in;
      expect_run(program, o, crlf(golden_run), "", 0);
    }
  }
}

TEST(windows_complete_run, a_crlf_across_the_runtimes_input_buffer_is_one_lf) {
  // Blanks fill the runtime's first 4096-byte read up to the CR.
  std::string input(4094, ' ');
  // The blanks take bytes 0 to 4093, the 5 byte 4094 and the CR byte 4095, so the LF is the first
  // byte of the second read.
  input += "5\r\n3\r\n9\r\n3\r\n-2\r\n7\r\n0\r\n";
  ASSERT_EQ(input[4095], '\r');
  for (const auto in : {input_kind::pipe, input_kind::file}) {
    run_options o;
    o.input = input;
    o.in = in;
    expect_run(program, o, crlf(golden_run), "", 0);
  }
}

TEST(windows_complete_run, value_sequences) {
  // Both ends of the integer range with repeats, a strictly falling run and seven equal values.
  // The golden text covers one sequence only, so expected_output works out the text for these.
  const std::vector<std::vector<std::int32_t>> sequences = {
      {INT_MIN, INT_MAX, INT_MIN, 0, INT_MAX, -1, INT_MIN},
      {7, 6, 5, 4, 3, 2, 1},
      {4, 4, 4, 4, 4, 4, 4},
  };
  for (const auto& values : sequences) {
    run_options o;
    o.input = values_input(values, "\r\n");
    expect_run(program, o, crlf(expected_output(values)), "", 0);
  }
}

TEST(windows_complete_run, arguments_change_nothing) {
  run_options o;
  o.input = complete_input;
  // run_exe puts the program's path before these, so they reach the program and not Wine.
  o.args = {"--help", "-x", "16#FF#"};
  expect_run(program, o, crlf(golden_run), "", 0);
}

TEST(windows_complete_run, form_feed_is_skipped_only_in_a_file) {
  run_options o;
  o.input = "\f" + complete_input;
  o.in = input_kind::file;
  expect_run(program, o, crlf(golden_run), "", 0);
  // The same bytes through a pipe fail at the first value: the output stops after the first
  // prompt, and the form feed is reported as a bad integer.
  o.in = input_kind::pipe;
  expect_run(program, o, crlf(expected_output({})), bad_integer, 1);
}

TEST(windows_failed_run, bad_or_missing_input) {
  const std::vector<std::int32_t> six = {1, 2, 3, 4, 5, 6};
  // The first, a middle and the last value. For turn 4 the list before it is 1, 2, 3, so the
  // output runs up to the fourth prompt and the bad text meets the fourth read.
  for (const std::size_t turn : {1U, 4U, 7U}) {
    const std::vector<std::int32_t> before(six.begin(), six.begin() + static_cast<long>(turn - 1));
    const std::string given = values_input(before, "\r\n");
    const std::string out = crlf(expected_output(before));
    SCOPED_TRACE(turn);
    run_options o;
    o.input = given + "x\r\n";
    expect_run(program, o, out, bad_integer, 1);
    // One more than INT_MAX, the smallest positive value that does not fit.
    o.input = given + "2147483648\r\n";
    expect_run(program, o, out, bad_integer, 1);
    // A base with no digits after its number sign is a data error as well, but its message names
    // another place than the two cases above.
    o.input = given + "12#\r\n";
    expect_run(program, o, out, windows_report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tigeau:59"), 1);
    // Nothing follows the earlier values; at turn 1 the input is empty.
    o.input = given;
    expect_run(program, o, out, end_of_input, 1);
    // Blanks, line ends and a tab are skipped in search of a value, so this is the end of input
    // and not a bad integer.
    o.input = given + " \r\n\r\n\t";
    expect_run(program, o, out, end_of_input, 1);
  }
}

TEST(windows_failed_run, a_lone_cr_is_an_ordinary_character) {
  run_options o;
  o.input = "1\r2\r\n";
  // The CR ends the 1, which is accepted, but it is not skipped as a blank or a line end before
  // the 2, so the second read fails.
  expect_run(program, o, crlf(expected_output({1})), bad_integer, 1);
}

TEST(windows_write_failure, output_that_takes_nothing) {
  for (const auto out : {output_kind::dev_full, output_kind::closed, output_kind::broken_pipe}) {
    run_options o;
    o.input = complete_input;
    o.out = out;
    // The kind of output is traced by its number, since the expected result is the same for all
    // three and would not tell which one failed.
    SCOPED_TRACE(static_cast<int>(out));
    expect_run(program, o, "", write_failed, 1);
  }
}

TEST(windows_standard_error, closed_loses_the_report_not_the_status) {
  run_options o;
  o.input = "1\r\nx\r\n";
  o.stderr_closed = true;
  expect_run(program, o, crlf(expected_output({1})), "", 1);
  // With both streams lost, the exit status is the only sign of the failure.
  o.input = complete_input;
  o.out = output_kind::dev_full;
  expect_run(program, o, "", "", 1);
}

TEST(windows_read_failure, standard_input_a_directory_or_closed) {
  for (const auto in : {input_kind::directory, input_kind::closed}) {
    run_options o;
    o.in = in;
    // The first prompt is written before the first read, so it appears even here. The failure is a
    // device error, distinct from the end of input that an empty stream gives.
    expect_run(program, o, crlf(expected_output({})),
               windows_report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:778"), 1);
  }
}

TEST(windows_heap_exhaustion, at_every_cell) {
  const std::vector<std::int32_t> values = {5, 3, 9, 3, -2, 7, 0};
  for (int nth = 1; nth <= 7; ++nth) {
    run_options o;
    o.input = complete_input;
    o.env = {"VELMORICK_PROBE_FAIL_CELL=" + std::to_string(nth)};
    // The cells before the failing one succeed: for nth = 3 the values 5 and 3 are stored and
    // shown, and the output ends with the third prompt.
    const std::vector<std::int32_t> before(values.begin(), values.begin() + nth - 1);
    expect_run(probe, o, crlf(expected_output(before)), windows_report("STORAGE_ERROR", "heap exhausted"), 1);
  }
}

// The fault is the value handed to the probe's environment; the name and the message are the two
// parts of the report it must cause.
struct fault_row {
  const char* fault;
  const char* name;
  const char* message;
};

void expect_fault_reports(const std::vector<fault_row>& rows) {
  for (const auto& f : rows) {
    run_options o;
    // The input is complete, yet the expected output stops at the first prompt: the fault strikes
    // before any value is shown.
    o.input = complete_input;
    o.env = {std::string("VELMORICK_PROBE_FAULT=") + f.fault};
    SCOPED_TRACE(f.fault);
    expect_run(probe, o, crlf(expected_output({})), windows_report(f.name, f.message), 1);
  }
}

TEST(windows_processor_fault, each_fault_that_wine_delivers) {
  expect_fault_reports({
      {"null_read", "PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION"},
      {"guarded_read", "STORAGE_ERROR", "stack overflow (or erroneous memory access)"},
      {"divide_by_zero", "CONSTRAINT_ERROR", "EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {"privileged_instruction", "PROGRAM_ERROR", "EXCEPTION_PRIV_INSTRUCTION"},
      {"single_step", "PROGRAM_ERROR", "EXCEPTION_SINGLE_STEP"},
      {"breakpoint", "PROGRAM_ERROR", "unhandled signal"},
      {"illegal_instruction", "PROGRAM_ERROR", "unhandled signal"},
  });
}

// No instruction commits these in 64-bit mode, only the dispatcher raises
// them, or Wine does not deliver them: raised as software exceptions with
// their code, they take the same way through the handler.
TEST(windows_processor_fault, each_code_raised_as_a_software_exception) {
  // The last row has no text of its own and gets the same "unhandled signal" as the breakpoint and
  // the illegal instruction above.
  expect_fault_reports({
      {"raise_stack_overflow", "STORAGE_ERROR", "EXCEPTION_STACK_OVERFLOW"},
      {"raise_int_overflow", "CONSTRAINT_ERROR", "EXCEPTION_INT_OVERFLOW"},
      {"raise_array_bounds_exceeded", "CONSTRAINT_ERROR", "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
      {"raise_datatype_misalignment", "CONSTRAINT_ERROR", "EXCEPTION_DATATYPE_MISALIGNMENT"},
      {"raise_noncontinuable_exception", "PROGRAM_ERROR", "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
      {"raise_invalid_disposition", "PROGRAM_ERROR", "EXCEPTION_INVALID_DISPOSITION"},
      {"raise_in_page_error", "PROGRAM_ERROR", "unhandled signal"},
  });
}

// A run whose standard input the test types step by step, with pipes on all
// three standard streams.
class typed_run {
 public:
  explicit typed_run(const std::string& exe) {
    int in[2], out[2], err[2];
    // On failure the process id stays -1 and started() is false, so a test must check started()
    // before it uses the object.
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      // The child must not keep its copies of the pipe ends. With the write end of its own input
      // open it would never see the end of input, and with the read end of its output open a write
      // would still find a reader after close_output.
      for (int fd = 3; fd < 64; ++fd) ::close(fd);
      ::signal(SIGPIPE, SIG_DFL);
      const char* argv[] = {wine.c_str(), exe.c_str(), nullptr};
      ::execv(wine.c_str(), const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Only the test's ends remain here. With the write end of standard error closed in this
    // process, reading it ends once the program's side is closed.
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~typed_run() {
    for (const int fd : {in_, out_, err_}) {
      if (fd >= 0) ::close(fd);
    }
    // Reached with a live child when an assertion leaves the test early. The positive check
    // matters because kill with -1 addresses every process it may signal, and a reaped id may
    // already belong to another process.
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would close the same descriptors and reap the same child a second time.
  typed_run(const typed_run&) = delete;
  typed_run& operator=(const typed_run&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads standard output until it holds `wanted` for the count-th time;
  // false when that takes more than 20 seconds.
  bool wait_for(const std::string& wanted, std::size_t count) {
    // The screen gathers everything read since the start, so the count covers the whole run and
    // not just the new output.
    return wait_for_output(out_, screen, wanted, count, 20);
  }

  bool type(const std::string& text) {
    // A short write counts as a failure. If the program has gone, write returns -1 instead of
    // ending the test, because windows_typed_run ignores SIGPIPE.
    return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // The reader of standard output goes away.
  void close_output() {
    ::close(out_);
    // Keeps the destructor from closing a number that may have been given out again.
    out_ = -1;
  }

  // Ends the input, waits for the program and collects standard error.
  void finish() {
    ::close(in_);
    in_ = -1;
    char buf[1024];
    // Standard error is drained to its end before the wait, since a child blocked on a full pipe
    // would never exit. Standard output is not read here, so a test that compares the screen waits
    // for the last line first.
    for (ssize_t n; (n = ::read(err_, buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
    reaped_ = true;
    // A program killed by a signal gives -1, which no exit status equals.
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }

  std::string screen;
  std::string err;
  int status = -1;

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool reaped_ = false;
};

class windows_typed_run : public ::testing::Test {
 protected:
  // An ignored signal stays ignored across fork and exec, which is why the child in typed_run sets
  // SIGPIPE back to its default before it starts Wine.
  void SetUp() override { previous_ = ::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { ::signal(SIGPIPE, previous_); }

 private:
  sighandler_t previous_ = SIG_DFL;
};

// Each value is typed only once its prompt has arrived through the pipe: a
// buffered standard output would leave the test waiting for a prompt that
// never comes.
TEST_F(windows_typed_run, each_prompt_arrives_before_the_program_waits) {
  typed_run run(program);
  ASSERT_TRUE(run.started());
  // The qualified name is needed: the new variable hides the namespace's prompt within its own
  // initializer.
  const std::string prompt = crlf(e2e::prompt);
  const char* values[] = {"5", "3", "9", "3", "-2", "7", "0"};
  for (std::size_t turn = 1; turn <= 7; ++turn) {
    ASSERT_TRUE(run.wait_for(prompt, turn)) << "turn " << turn << ", screen so far:\n" << run.screen;
    ASSERT_TRUE(run.type(std::string(values[turn - 1]) + "\r\n"));
  }
  ASSERT_TRUE(run.wait_for("this Program ended normally\r\n", 1)) << run.screen;
  run.finish();
  EXPECT_EQ(run.screen, crlf(golden_run));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The reader goes away while the program waits for the second value: the
// line terminator written next fails.
TEST_F(windows_typed_run, the_reader_of_standard_output_goes_away) {
  typed_run run(program);
  ASSERT_TRUE(run.started());
  const std::string prompt = crlf(e2e::prompt);
  ASSERT_TRUE(run.wait_for(prompt, 1));
  ASSERT_TRUE(run.type("5\r\n"));
  ASSERT_TRUE(run.wait_for(prompt, 2));
  // The program has written all it has to before the second read, so the next write is the one
  // that meets the closed pipe.
  EXPECT_EQ(run.screen, crlf(expected_output({5})));
  // Must come before the 3 is typed, or the program could write its answer while there is still a
  // reader.
  run.close_output();
  ASSERT_TRUE(run.type("3\r\n"));
  run.finish();
  // The message names another place than write_failed, where the output was unusable from the
  // start.
  EXPECT_EQ(run.err, windows_report("QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:1194"));
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace velmorick::e2e
