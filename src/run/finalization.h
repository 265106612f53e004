#pragma once

#include "failure/exception_data.h"
#include "failure/runtime_state.h"

namespace velmorick {

// The end-of-run finalization of the console layer, at most once per
// process; an error raised inside it comes out as program_error.
void finalize_run(run_frame frame = run_frame::program);

// What an error raised during the finalization becomes.
exception_occurrence finalization_error(const exception_occurrence& raised);

}  // namespace velmorick
