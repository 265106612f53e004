#include "console/text_stream.h"
#include "dialogue/velmorick.h"
#include "failure/fault_handler.h"
#include "run/finalization.h"

// The arguments are ignored: the program takes none. An error ends the run
// where it is raised, in the last-chance handler, so nothing here catches.
int main() {
  velmorick::reset_floating_point();
  velmorick::install_SEH_handler();
  velmorick::init_standard_streams();
  velmorick::velmorick();
  velmorick::finalize_run();
  return velmorick::exit_status;
}
