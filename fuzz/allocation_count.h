#pragma once

#include <cstddef>

namespace velmorick::fuzzing {

// Counts the calls of every form of operator new made while counting is on.
// The C++ runtime takes the object of a thrown exception from malloc, not
// from operator new, so raising an error is not counted.
void start_counting_allocations();
// Stops counting; returns the calls made since the start.
std::size_t stop_counting_allocations();

}  // namespace velmorick::fuzzing
