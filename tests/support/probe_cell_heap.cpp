// The heap of the probe program: the real entry routine and dialogue over a
// heap that, as the environment says, fails at the Nth cell
// (VELMORICK_PROBE_FAIL_CELL=N) or commits a processor fault when the first
// cell is asked for (VELMORICK_PROBE_FAULT=name, see commit_fault), after
// putting VELMORICK_PROBE_OPEN_LINE=text on standard output when that is
// set, so that the fault strikes with a line open.

#include <cstdlib>
#include <new>

#include "commit_fault.h"
#include "console/text_output.h"
#include "dialogue/cell.h"
#include "failure/raise.h"

namespace velmorick {

cell* new_cell(std::int32_t value) {
  static long allocations = 0;
  ++allocations;
  if (const char* fault = std::getenv("VELMORICK_PROBE_FAULT")) {
    if (const char* open_line = std::getenv("VELMORICK_PROBE_OPEN_LINE")) put(open_line);
    testing::commit_fault(fault);
  }
  const char* fail_at = std::getenv("VELMORICK_PROBE_FAIL_CELL");
  void* memory = fail_at != nullptr && std::atol(fail_at) == allocations
                     ? nullptr
                     : ::operator new(sizeof(cell), std::nothrow);
  if (memory == nullptr) raise_exception(&storage_error, "heap exhausted");
  return new (memory) cell{value};
}

}  // namespace velmorick
