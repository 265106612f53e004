#include "run/finalization.h"

#include "console/text_stream.h"
#include "failure/raise.h"

namespace velmorick {

exception_occurrence finalization_error(const exception_occurrence& raised) {
  // Every error the program's finalization raises has a message; an empty
  // one comes only from the console's interface.
  if (raised.msg_length > 0) return make_occurrence(&program_error, raised.message());
  // Built in place: this also runs inside the fault handler, where nothing
  // may allocate.
  exception_occurrence converted = make_occurrence(&program_error, "exception ");
  append_message(converted, printed_name(raised.id));
  append_message(converted, " raised during finalization");
  return converted;
}

void finalize_run(run_frame frame) {
  with_conversion(&finalization_error, [frame] { finalize(frame); });
}

}  // namespace velmorick
