#pragma once

#include <string_view>

namespace velmorick::testing {

// Really commits the named processor fault. Everywhere: null_read,
// guarded_read, stack_overflow. Each processor's file adds the faults its
// instructions commit (commit_fault_x86.cpp, commit_fault_aarch64.cpp),
// each platform's file the codes it raises (commit_fault_windows.cpp). Any
// other name does nothing.
void commit_fault(std::string_view name);

// A fault this processor commits that the fault table makes a
// constraint_error, and the message of that error: the tests of the failure
// path use it to see the conversions in force where a fault strikes.
struct constraint_fault {
  std::string_view name;
  const char* message;
};
extern const constraint_fault committed_constraint_fault;

// What each processor's file provides: a load of the word at an address
// that the compiler cannot leave out or move, and its faults.
int load_word(const void* address);
void commit_machine_fault(std::string_view name);

// What each platform's file provides: an address 4096 bytes below readable
// memory that may not be read, and the faults only that platform raises.
const void* guarded_page();
void commit_platform_fault(std::string_view name);

}  // namespace velmorick::testing
