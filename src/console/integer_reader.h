#pragma once

#include <cstddef>
#include <cstdint>

#include "console/text_stream.h"
#include "failure/exception_data.h"

namespace velmorick {

// Reads one integer from the stream (or from current_input): skips blanks
// and empty lines, loads the field, converts it and checks that the
// conversion used all of it. Raises data_error, end_error or device_error.
std::int32_t get(text_stream* file);
std::int32_t get();

// Raises data_error when the conversion stopped before the last character.
void check_end_of_field(std::size_t last, std::size_t ptr);

// What get turns an error raised inside it into: every constraint_error
// becomes the reader's data_error.
exception_occurrence reader_error(const exception_occurrence& raised);

}  // namespace velmorick
