// The failure path in a child process: finalization, report, exit status.

#include "run/last_chance_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commit_fault.h"
#include "console/integer_reader.h"
#include "console/text_output.h"
#include "failure/exception_data.h"
#include "failure/fault_handler.h"
#include "failure/raise.h"
#include "fake_stream.h"
#include "platform/linux/stream.h"
#include "report.h"
#include "run/finalization.h"

namespace velmorick::testing {
namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

// Standard output goes to a pipe that the test reads once the child is gone.
class failure_path : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    ASSERT_EQ(::fcntl(pipe_[0], F_SETFL, O_NONBLOCK), 0);
  }
  void TearDown() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

  // Run in the child: the streams on the given input and output.
  void start(platform_stream* input = nullptr, platform_stream* output = nullptr) {
    init_standard_streams({input != nullptr ? input : &no_input_, output != nullptr ? output : &no_output_,
                           platform_standard_streams().error});
  }

  std::string child_output() {
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe_[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    return got;
  }

  int pipe_[2] = {-1, -1};
  fake_stream no_input_;
  // Standard output where a test names none: a stream on no descriptor.
  linux_stream no_output_{-1};
  std::optional<linux_stream> out_;

 public:
  // The output stream must be made once the pipe exists.
  linux_stream& pipe_output() {
    out_.emplace(pipe_[1]);
    return *out_;
  }
};

TEST_F(failure_path, finalizes_then_reports) {
  EXPECT_EXIT(
      {
        start(nullptr, &pipe_output());
        put("this line is open");
        last_chance_handler(make_occurrence(&data_error, "a-tiinio:89 instantiated at a-inteio:18"));
      },
      ExitedWithCode(1),
      Eq(report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18")));
  EXPECT_EQ(child_output(), "this line is open\n");
}

TEST_F(failure_path, empty_message_has_no_separator) {
  EXPECT_EXIT(
      {
        start();
        last_chance_handler(make_occurrence(&program_error, ""));
      },
      ExitedWithCode(1), Eq("\nraised PROGRAM_ERROR\n"));
}

TEST_F(failure_path, a_failing_finalization_is_reported_instead) {
  EXPECT_EXIT(
      {
        fake_stream refusing;
        start(nullptr, &refusing);
        put("x");
        refusing.fail_write_at = 1;
        last_chance_handler(make_occurrence(&end_error, "a-textio:409"));
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", "a-textio:1194")));
}

// Writes to standard error if anything unwinds past it.
struct unwinding_witness {
  ~unwinding_witness() { to_stderr("unwound"); }
};

TEST_F(failure_path, a_raised_error_ends_the_run_where_it_is_raised) {
  EXPECT_EXIT(
      {
        fake_stream input("x\n");
        start(&input, &pipe_output());
        put("open line");
        const unwinding_witness witness;
        (void)get();
      },
      ExitedWithCode(1),
      Eq(report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18")));
  EXPECT_EQ(child_output(), "open line\n");
}

TEST_F(failure_path, finalizes_at_most_once) {
  EXPECT_EXIT(
      {
        start(nullptr, &pipe_output());
        put("closing");
        finalize_run();
        last_chance_handler(make_occurrence(&storage_error, "heap exhausted"));
      },
      ExitedWithCode(1), Eq(report("STORAGE_ERROR", "heap exhausted")));
  EXPECT_EQ(child_output(), "closing\n");
}

TEST_F(failure_path, report_skips_carriage_returns) {
  EXPECT_EXIT(
      {
        start();
        last_chance_handler(make_occurrence(&program_error, "a\rb"));
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", "ab")));
}

// Run at the normal exit, after the report.
void witness_the_exit() { to_stderr("exit handlers ran\n"); }

TEST_F(failure_path, an_error_in_the_programs_frame_ends_through_the_normal_exit) {
  EXPECT_EXIT(
      {
        (void)std::atexit(witness_the_exit);
        fake_stream input("x\n");
        start(&input);
        (void)get();
      },
      ExitedWithCode(1),
      Eq(report("QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18") +
         "exit handlers ran\n"));
}

// The sanitizers take the faults before the program's handler does.
#ifndef VELMORICK_SANITIZED
void fault_at_exit() { commit_fault("null_read"); }

// A fault while the normal exit runs its handlers is reported and ends the
// run at once: the exit is not run again from inside itself, so the
// handler registered before the faulting one (which would run after it)
// never runs.
TEST_F(failure_path, a_fault_while_the_normal_exit_runs_ends_the_run_at_once) {
  EXPECT_EXIT(
      {
        install_SEH_handler();
        start();
        (void)std::atexit(witness_the_exit);
        (void)std::atexit(fault_at_exit);
        std::exit(0);
      },
      ExitedWithCode(1), Eq(report("PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION")));
}
#endif

// A fault signal that another process or thread sends, with a code below
// zero, is no processor fault: the run ends as for any unnamed signal.
TEST_F(failure_path, a_sent_fault_signal_is_no_processor_fault) {
  using sender = void (*)(int);
  const sender senders[] = {
      [](int signo) { ::sigqueue(::getpid(), signo, sigval{0}); },
      [](int signo) { ::syscall(SYS_tgkill, ::getpid(), ::gettid(), signo); },
  };
  for (const int signo : {SIGSEGV, SIGBUS, SIGFPE}) {
    for (const sender send : senders) {
      EXPECT_EXIT(
          {
            install_SEH_handler();
            start();
            send(signo);
            std::_Exit(3);
          },
          ExitedWithCode(1), Eq(report("PROGRAM_ERROR", "unhandled signal")))
          << signo;
    }
  }
}

}  // namespace
}  // namespace velmorick::testing
