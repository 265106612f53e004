#include "console/text_stream.h"
#include "dialogue/velmorick.h"
#include "failure/exception_data.h"
#include "failure/fault_handler.h"
#include "failure/last_chance_handler.h"

// The arguments are ignored: the program takes none.
int main() {
  velmorick::reset_floating_point();
  velmorick::install_SEH_handler();
  try {
    velmorick::init_standard_streams();
    velmorick::velmorick();
    velmorick::finalize_run();
  } catch (const velmorick::exception_occurrence& unhandled) {
    velmorick::last_chance_handler(unhandled);
  }
  return velmorick::exit_status;
}
