#pragma once

#include <string_view>

#include "failure/exception_data.h"
#include "failure/runtime_state.h"

namespace velmorick {

// Nothing in the program handles an error, so raising one ends the run: the
// error takes the conversions in force where it was raised and goes straight
// to the last-chance handler, nothing unwinding on the way. An error made
// from a processor fault takes the same road.

// Raises a new occurrence of the kind; the message is cut to 200 characters.
[[noreturn]] void raise_exception(exception_id id, std::string_view message);

// The same for the fault handler: the message runs up to its NUL. Nothing on
// the road allocates, so it may run in the fault handler's frame.
[[noreturn]] void raise_from_signal_handler(exception_id id, const char* message);

// Where every raised error ends from now on, its conversion applied; the
// function never returns. The program hands the failure path its own
// last_chance_handler (finalization, report, exit status 1); test programs
// that look at raised errors as values hand one that throws the occurrence.
void set_last_chance_handler(last_chance_function handler);

// An operation that turns some errors raised inside it into others. The
// scope puts its conversion in force, and raising applies it, as a catch
// clause on the way out would. The program's two conversions, the reader's
// and the finalization's, never run inside each other: a scope opened in
// another stands in for it until it closes.
class conversion_scope {
 public:
  explicit conversion_scope(error_conversion convert);
  ~conversion_scope();
  conversion_scope(const conversion_scope&) = delete;
  conversion_scope& operator=(const conversion_scope&) = delete;

  // Applies the conversion in force.
  static exception_occurrence apply_active(exception_occurrence occurrence);

 private:
  error_conversion outer_;
};

// Runs the body with the conversion in force.
template <class Body>
decltype(auto) with_conversion(error_conversion convert, Body&& body) {
  const conversion_scope scope(convert);
  return body();
}

}  // namespace velmorick
