// The last-chance handler of the test programs that look at a raised error
// as a value: it throws the occurrence, its conversion applied, where the
// program's own would end the run. Handed to the failure path before main
// runs. The failure path itself is tested with the program's handler, in
// death tests and end to end.

#include "failure/raise.h"

namespace velmorick {
namespace {

[[noreturn]] void throw_occurrence(const exception_occurrence& occurrence, run_frame) { throw occurrence; }

const bool handed_over = (set_last_chance_handler(&throw_occurrence), true);

}  // namespace
}  // namespace velmorick
