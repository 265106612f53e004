#pragma once

#include <cstdint>

#include "console/text_stream.h"

namespace velmorick {

// Reads one integer from the stream (or from current_input): skips blanks
// and empty lines, loads the field, converts it and checks that the
// conversion used all of it. Raises data_error, end_error or device_error.
std::int32_t get(text_stream* file);
std::int32_t get();

}  // namespace velmorick
