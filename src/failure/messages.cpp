#include "failure/messages.h"

#include "failure/raise.h"

namespace velmorick {

// A switch over the rows with a call in each case, not an array of them
// (nor a switch that returns a row, which clang turns into one): the
// static program relocates an array of pointers at every start, some 600
// instructions a run.

exception_occurrence make_occurrence(message m) {
  switch (m) {
#define VELMORICK_MESSAGE_CASE(name, error, text) \
  case message::name:                             \
    return make_occurrence(&(error), text);
    VELMORICK_MESSAGE_ROWS(VELMORICK_MESSAGE_CASE)
#undef VELMORICK_MESSAGE_CASE
  }
  __builtin_unreachable();
}

void raise_exception(message m) {
  switch (m) {
#define VELMORICK_MESSAGE_CASE(name, error, text) \
  case message::name:                             \
    raise_exception(&(error), text);
    VELMORICK_MESSAGE_ROWS(VELMORICK_MESSAGE_CASE)
#undef VELMORICK_MESSAGE_CASE
  }
  __builtin_unreachable();
}

}  // namespace velmorick
