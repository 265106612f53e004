#include "failure/last_chance_handler.h"

#include <cstdlib>

#include "console/platform_stream.h"
#include "console/text_stream.h"
#include "failure/raise.h"

namespace velmorick {

namespace {

platform_stream& report_channel() {
  platform_stream* handle = standard_error()->handle;
  return handle != nullptr ? *handle : *platform_standard_streams().error;
}

void put_char_stderr(char c) { (void)report_channel().write_char(c); }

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

exception_occurrence finalization_error(const exception_occurrence& raised) {
  if (raised.msg_length > 0) return make_occurrence(&program_error, raised.message());
  // Built in place: this also runs inside the fault handler, where nothing
  // may allocate.
  exception_occurrence converted = make_occurrence(&program_error, "exception ");
  append_message(converted, printed_name(raised.id));
  append_message(converted, " raised during finalization");
  return converted;
}

void finalize_run() {
  with_conversion(&finalization_error, [] { finalize(); });
}

void last_chance_handler(const exception_occurrence& occurrence) {
  const exception_occurrence reported = occurrence;
  try {
    finalize_run();
  } catch (const exception_occurrence& failed) {
    // The finalization's own failure replaces what was being reported.
    last_chance_handler(failed);
  }
  report(reported);
  unhandled_terminate();
}

void unhandled_terminate() {
  // Inside the fault handler only async-signal-safe calls are allowed; the
  // program's output streams are unbuffered, so _Exit loses nothing there.
  if (in_fault_context()) std::_Exit(1);
  std::exit(1);
}

}  // namespace velmorick
