#pragma once

#include <string_view>

#include "failure/exception_data.h"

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

// Where every raised error ends, its conversions applied. The program links
// the run's own (finalization, report, exit status 1); test programs that
// look at raised errors as values link one that throws the occurrence.
[[noreturn]] void last_chance_handler(const exception_occurrence& occurrence);

// An operation that turns some errors raised inside it into others. The
// scope records the conversion, and raising applies it, as a catch clause
// on the way out would.
using error_conversion = exception_occurrence (*)(const exception_occurrence&);

class conversion_scope {
 public:
  explicit conversion_scope(error_conversion convert);
  ~conversion_scope();
  conversion_scope(const conversion_scope&) = delete;
  conversion_scope& operator=(const conversion_scope&) = delete;

  // Applies every active conversion, innermost first.
  static exception_occurrence apply_active(exception_occurrence occurrence);

 private:
  error_conversion convert_;
  const conversion_scope* outer_;
};

// Runs the body with the conversion in force.
template <class Body>
decltype(auto) with_conversion(error_conversion convert, Body&& body) {
  const conversion_scope scope(convert);
  return body();
}

}  // namespace velmorick
