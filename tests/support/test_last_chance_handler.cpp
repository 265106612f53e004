// The last-chance handler of the test programs that look at a raised error
// as a value: it throws the occurrence, its conversions applied, where the
// program's own would end the run. The failure path itself is tested with
// the program's handler, in death tests and end to end.

#include "failure/raise.h"

namespace velmorick {

void last_chance_handler(const exception_occurrence& occurrence) { throw occurrence; }

}  // namespace velmorick
