#include "console/platform_stream.h"
#include "console/text_stream.h"
#include "dialogue/velmorick.h"
#include "failure/fault_handler.h"
#include "failure/raise.h"
#include "run/finalization.h"
#include "run/last_chance_handler.h"

// The arguments are ignored: the program takes none. An error ends the run
// where it is raised, in the last-chance handler, so nothing here catches.
int main() {
  // Where every raised error ends: handed to the failure path, which lies
  // below everything that may raise.
  velmorick::set_last_chance_handler(&velmorick::last_chance_handler);
  // Everything the program changes in its process's signal and
  // floating-point state, here and nowhere else: the masked floating-point
  // exceptions, the fault handler with its signals unblocked, and the
  // signals of a failed write ignored so that the write fails instead.
  velmorick::reset_floating_point();
  velmorick::install_SEH_handler();
  velmorick::report_write_failures();
  velmorick::init_standard_streams();
  velmorick::velmorick(&velmorick::new_cell);
  velmorick::finalize_run();
  return velmorick::exit_status;
}
