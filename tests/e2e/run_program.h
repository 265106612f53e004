#pragma once

#include <string>
#include <vector>

namespace velmorick::e2e {

enum class input_kind { pipe, file, directory, closed };
enum class output_kind { pipe, file, dev_full, closed, broken_pipe };

struct run_options {
  std::string input;
  input_kind in = input_kind::pipe;
  output_kind out = output_kind::pipe;
  bool stderr_closed = false;
  long file_size_limit = -1;  // RLIMIT_FSIZE of the child, when >= 0
  std::vector<std::string> args;
  std::vector<std::string> env;  // NAME=value added to the environment
};

struct run_result {
  std::string out;
  std::string err;
  int status = -1;      // exit status, or -1 when the child did not exit
  int term_signal = 0;  // the signal that ended the child, if any
  bool timed_out = false;
};

// Runs the program as a child process and collects what it wrote. A child
// that runs for more than 20 seconds is killed.
run_result run_program(const std::string& path, const run_options& options);

// Reads from fd into screen until screen holds `wanted` for the count-th
// time; false when the descriptor ends or the time limit passes first.
bool wait_for_output(int fd, std::string& screen, const std::string& wanted, std::size_t count, int seconds);

// The report the program writes on standard error for an unhandled error.
std::string report(const std::string& name, const std::string& message);

}  // namespace velmorick::e2e
