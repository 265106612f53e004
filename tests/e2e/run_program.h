#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "hostile_process.h"

namespace velmorick::e2e {

// reset_socket: a socket that delivers the input, then fails the next read
// (its peer went away with data left unread).
enum class input_kind { pipe, file, directory, closed, reset_socket };
enum class output_kind { pipe, file, dev_full, closed, broken_pipe };

struct run_options {
  std::string input;
  input_kind in = input_kind::pipe;
  output_kind out = output_kind::pipe;
  bool stderr_closed = false;
  long file_size_limit = -1;  // RLIMIT_FSIZE of the child, when >= 0
  std::vector<std::string> args;
  std::vector<std::string> env;  // NAME=value added to the environment
  hostile_conditions hostile;    // none by default: a process as a shell starts it
};

struct run_result {
  std::string out;
  std::string err;
  int status = -1;      // exit status, or -1 when the child did not exit
  int term_signal = 0;  // the signal that ended the child, if any
  bool timed_out = false;
};

// How long a child may take before a test gives up on it: a hang must fail,
// but a machine loaded many times over (a Wine start under load takes tens
// of seconds) must not.
inline constexpr int child_seconds = 180;

// Runs the program as a child process and collects what it wrote. A child
// that runs for more than child_seconds is killed.
run_result run_program(const std::string& path, const run_options& options);

// Reads from fd into screen until screen holds `wanted` for the count-th
// time; false when the descriptor ends or the time limit passes first.
bool wait_for_output(int fd, std::string& screen, const std::string& wanted, std::size_t count, int seconds);

// A run whose standard input the test types step by step, with pipes on
// all three standard streams; argv[0] is the program that is started.
class typed_run {
 public:
  explicit typed_run(const std::vector<std::string>& argv);
  ~typed_run();
  typed_run(const typed_run&) = delete;
  typed_run& operator=(const typed_run&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads standard output until it holds `wanted` for the count-th time;
  // false when that takes more than child_seconds.
  bool wait_for(const std::string& wanted, std::size_t count);

  bool type(const std::string& text);

  // Waits until the program has taken everything typed and waits in a read
  // of standard input, then takes what it wrote into screen; false when the
  // program ended first or that takes more than child_seconds. Linux only: it
  // looks at the child's system call and read count in /proc.
  bool wait_until_reading();

  // The reader of standard output goes away.
  void close_output();

  // Ends the input, waits for the program and collects standard error.
  void finish();

  std::string screen;
  std::string err;
  int status = -1;

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool reaped_ = false;
  long long read_target_ = 0;  // what the program has read once it took the text typed last
};

}  // namespace velmorick::e2e
