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

// The processor faults the probe commits on the platform (linux, windows):
// those every machine of the platform commits and the machine's own
// (words split by "|", "-" for none), each with the report the fault
// table gives it.
std::vector<e2e_case> processor_fault_cases(std::string_view platform, std::string_view machine_faults);
// What is wrong with the platform and the machine's faults: a name that no
// row of the cases has, a fault listed twice. Empty when nothing is.
std::vector<std::string> fault_list_problems(std::string_view platform, std::string_view machine_faults);

// The same faults in processes that are not plain: system calls refused
// by a seccomp filter, no free descriptor, the fault signals blocked or
// ignored by the parent. Each gives the plain run's report; empty for a
// platform other than Linux.
std::vector<e2e_case> hostile_process_cases(std::string_view platform, std::string_view machine_faults);

}  // namespace velmorick::e2e
