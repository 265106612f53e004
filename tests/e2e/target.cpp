/*
 * Holds the target the build configured as one shared object, and runs programs on it, through its
 * launcher if there is one.
 */
#include "target.h"

#include "expected_output.h"

namespace velmorick::e2e {

const target& the_target() {
  static const target configured{VELMORICK_PROGRAM,   VELMORICK_PROBE,    VELMORICK_LAUNCHER,
                                 VELMORICK_CRLF != 0, VELMORICK_PLATFORM, VELMORICK_FAULTS};
  return configured;
}

std::vector<std::string> command(const std::string& program) {
  const std::string& launcher = the_target().launcher;
  if (launcher.empty()) return {program};
  return {launcher, program};
}

run_result run_target(const std::string& program, const run_options& options) {
  const std::vector<std::string> line = command(program);
  run_options launched = options;
  // With a launcher, the program's path goes before the case's own arguments; without one, line
  // has a single element and nothing is inserted.
  launched.args.insert(launched.args.begin(), line.begin() + 1, line.end());
  return run_program(line.front(), launched);
}

std::string as_written(const std::string& text) { return the_target().crlf ? crlf(text) : text; }

}  // namespace velmorick::e2e
