#pragma once

#include "failure/exception_data.h"
#include "failure/message_rows.h"

namespace velmorick {

// A row of the message table (message_rows.h).
enum class message : unsigned char {
#define VELMORICK_MESSAGE_NAME(name, error, text) name,
  VELMORICK_MESSAGE_ROWS(VELMORICK_MESSAGE_NAME)
#undef VELMORICK_MESSAGE_NAME
};

// The row's error with its message, as raised.
exception_occurrence make_occurrence(message m);

// Raises the row's error with its message (raise.h).
[[noreturn]] void raise_exception(message m);

}  // namespace velmorick
