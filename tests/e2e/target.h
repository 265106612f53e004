#pragma once

#include <string>
#include <vector>

#include "run_program.h"

namespace velmorick::e2e {

// The program under test, as the build configured it: the program and the
// probe, the command that starts them (none for a program of this machine,
// an emulator or Wine for a cross build), how its text mode ends lines and
// the platform it was built for (linux, windows) with the faults its
// machine commits beyond the platform's (a Linux architecture's column
// faults in cmake/architectures.tsv).
struct target {
  std::string program;
  std::string probe;
  std::string launcher;
  bool crlf = false;
  std::string platform;
  std::string faults;
};

const target& the_target();

// The command line that starts the target's program or probe.
std::vector<std::string> command(const std::string& program);

run_result run_target(const std::string& program, const run_options& options);

// The text, written with LF, as the target writes it.
std::string as_written(const std::string& text);

}  // namespace velmorick::e2e
