// The test programs of the failure path end their raised errors in the
// program's own last-chance handler, handed to the failure path before main
// runs, as the program's entry routine hands it at start-up.

#include "failure/raise.h"
#include "run/last_chance_handler.h"

namespace velmorick {
namespace {

const bool handed_over = (set_last_chance_handler(&last_chance_handler), true);

}  // namespace
}  // namespace velmorick
