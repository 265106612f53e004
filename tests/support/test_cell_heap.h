#pragma once

#include <cstddef>

namespace velmorick::testing {

// The unit tests' heap: cells live until the test program ends, and the
// allocation with the given number (counted from the next one, from 1)
// fails; 0 means none fails.
void fail_cell_allocation(std::size_t nth);

}  // namespace velmorick::testing
