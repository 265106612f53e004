#pragma once

#include <string_view>

#include "failure/exception_data.h"

namespace velmorick {

// Where the program's raised errors end, once the entry routine has handed
// it to the failure path: it finalizes the console layer (unless that has
// begun), reports the error on standard error and ends the run with exit
// status 1.
[[noreturn]] void last_chance_handler(const exception_occurrence& occurrence);

// Writes to the platform's standard error one character at a time, without
// carriage returns; a failed write is ignored.
void to_stderr(std::string_view text);

[[noreturn]] void unhandled_terminate();

}  // namespace velmorick
