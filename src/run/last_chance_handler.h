#pragma once

#include <string_view>

#include "failure/exception_data.h"
#include "failure/runtime_state.h"

namespace velmorick {

// Where the program's raised errors end, once the entry routine has handed
// it to the failure path: it finalizes the console layer (unless that has
// begun), reports the error on standard error and ends the run with exit
// status 1. Told the frame it runs in, which decides how the process ends.
[[noreturn]] void last_chance_handler(const exception_occurrence& occurrence, run_frame frame);
[[noreturn]] void last_chance_handler(const exception_occurrence& occurrence);

// Writes to the platform's standard error without carriage returns, in one
// write where the text fits a report; a failed write is ignored.
void to_stderr(std::string_view text);

// Exit status 1: through the normal exit in the program's frame, at once in
// the fault handler's, where the exit's locks may be held by the code the
// fault interrupted.
[[noreturn]] void unhandled_terminate(run_frame frame = run_frame::program);

}  // namespace velmorick
