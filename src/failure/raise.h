#pragma once

#include <string_view>

#include "failure/exception_data.h"

namespace velmorick {

// Raises a new occurrence of the kind; the message is cut to 200 characters.
[[noreturn]] void raise_exception(exception_id id, std::string_view message);

// The same for the fault handler. From here on the run is in fault context:
// nothing is thrown any more, the error goes straight to the last-chance
// handler, so no unwinding crosses the signal frame and nothing allocates.
[[noreturn]] void raise_from_signal_handler(exception_id id, const char* message);

bool in_fault_context();

// An operation that turns some errors raised inside it into others. The
// scope records the conversion so that an error made from a processor fault,
// which is never thrown, is converted exactly as a thrown one would be.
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
  conversion_scope* outer_;
};

template <class Body>
decltype(auto) with_conversion(error_conversion convert, Body&& body) {
  const conversion_scope scope(convert);
  try {
    return body();
  } catch (const exception_occurrence& raised) {
    throw convert(raised);
  }
}

}  // namespace velmorick
