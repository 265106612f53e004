#pragma once

#include <string_view>

#include "failure/exception_data.h"

namespace velmorick {

// Ends the run after an error nothing handled: finalize (unless begun),
// report on standard error, exit status 1.
[[noreturn]] void last_chance_handler(const exception_occurrence& occurrence);

// The end-of-run finalization of the console layer, at most once per
// process; an error raised inside it comes out as program_error.
void finalize_run();

// What an error raised during the finalization becomes.
exception_occurrence finalization_error(const exception_occurrence& raised);

// Writes to the platform's standard error one character at a time, without
// carriage returns; a failed write is ignored.
void to_stderr(std::string_view text);

[[noreturn]] void unhandled_terminate();

}  // namespace velmorick
