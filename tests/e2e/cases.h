#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run_program.h"

namespace velmorick::e2e {

// One whole run of the program, or of the probe: its input, how its
// standard streams are set up, and what it must give: standard output and
// standard error (written with LF) and the exit status.
struct e2e_case {
  std::string name;  // letters, digits and underscores, unique in its group
  run_options run;
  bool probe = false;
  std::string out;
  std::string err;
  int status = 0;
};

// The cases every target runs.
std::vector<e2e_case> complete_run_cases();
std::vector<e2e_case> failed_run_cases();
std::vector<e2e_case> stream_failure_cases();
std::vector<e2e_case> heap_exhaustion_cases();

// The processor faults the probe commits on the platform, each with the
// report the fault table gives it; empty for a platform the table does not
// know.
std::vector<e2e_case> processor_fault_cases(std::string_view platform);
bool known_platform(std::string_view platform);

// The same faults in processes that are not plain: system calls refused
// by a seccomp filter, no free descriptor, the fault signals blocked or
// ignored by the parent. Each gives the plain run's report; empty for a
// platform other than Linux.
std::vector<e2e_case> hostile_process_cases(std::string_view platform);

}  // namespace velmorick::e2e
