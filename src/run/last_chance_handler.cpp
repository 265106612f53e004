#include "run/last_chance_handler.h"

#include <cstdlib>

#include "console/platform_stream.h"
#include "failure/fault_handler.h"
#include "run/finalization.h"

namespace velmorick {

namespace {

// The platform's standard error itself, not the console's record of it.
void put_char_stderr(char c) { (void)platform_standard_streams().error->write_char(c); }

void report(const exception_occurrence& occurrence) {
  to_stderr("\n");
  to_stderr("raised ");
  to_stderr(printed_name(occurrence.id));
  if (occurrence.msg_length > 0) {
    to_stderr(" : ");
    to_stderr(occurrence.message());
  }
  to_stderr("\n");
}

}  // namespace

void to_stderr(std::string_view text) {
  for (const char c : text) {
    if (c != '\r') put_char_stderr(c);
  }
}

void last_chance_handler(const exception_occurrence& occurrence) {
  const exception_occurrence reported = occurrence;
  // An error raised inside the finalization comes back here as its
  // program_error, which is reported instead; this call then never returns.
  finalize_run();
  report(reported);
  unhandled_terminate();
}

void unhandled_terminate() {
  // Inside the fault handler only async-signal-safe calls are allowed; the
  // program's output streams are unbuffered, so _Exit loses nothing there.
  if (fault_being_handled()) std::_Exit(1);
  std::exit(1);
}

}  // namespace velmorick
