#pragma once

#include <atomic>

#include "console/platform_stream.h"
#include "failure/runtime_state.h"

namespace velmorick {

// Everything of the console that the fault handler may read or write. The
// handler finalizes the console in the frame of the code it interrupted,
// on the same thread, so each word here is shared with that code: a
// lock-free atomic, only loaded and stored. Words, not bools: RISC-V and
// ARMv5 have no lock-free atomic of a byte.
//
// Nothing else of the console is shared. The stream records, the
// selections and the list of open streams are plain data: the finalization
// in the handler's frame leaves them as they are, since only the report and
// the exit follow, and neither reads them. Below the console, the platform
// stream is shared too where it sits on a library stream (the C runtime's
// FILE on Windows): the finalization and the report write past it, with
// write_direct. The failure layer's own words, the conversion in force and
// the last-chance handler, are in failure/runtime_state.h.
struct fault_path_state {
  // An output stream as the finalization ends its line.
  struct output_line {
    // The current line is not empty. Stored by set_col, after the column
    // it stands for; loaded and cleared by the finalization, in either
    // frame. A signal sent by another process may land between a write and
    // this store: the line end of such a run may then be missing or doubled.
    std::atomic<int> open{0};
    // The platform stream the line is ended on, not the record, which the
    // interrupted code may be changing. Stored by start-up, loaded by the
    // handler.
    std::atomic<platform_stream*> channel{nullptr};
  };

  // The end-of-run finalization has begun, on whichever path: the console
  // is finalized at most once per run. Stored by the normal end too, where
  // a fault of its own write must find the finalization begun.
  std::atomic<int> runtime_finalized{0};
  output_line output;
  output_line error;
};
static_assert(handler_shareable<int> && handler_shareable<platform_stream*>);

// Set to its start values by init_standard_streams, which is how a test
// starts a run afresh.
extern constinit fault_path_state fault_path;

}  // namespace velmorick
