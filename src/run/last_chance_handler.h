#pragma once

#include <string_view>

// last_chance_handler itself is declared beside raise_exception, whose road
// it ends: it finalizes the console layer (unless that has begun), reports
// the error on standard error and ends the run with exit status 1.
#include "failure/raise.h"

namespace velmorick {

// Writes to the platform's standard error one character at a time, without
// carriage returns; a failed write is ignored.
void to_stderr(std::string_view text);

[[noreturn]] void unhandled_terminate();

}  // namespace velmorick
