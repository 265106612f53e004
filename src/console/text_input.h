#pragma once

#include "console/text_stream.h"

namespace velmorick {

inline constexpr int end_of_input = platform_stream::end_of_input;

// Which phase a read belongs to decides the message of a failed read.
enum class read_phase { skipping, loading };

[[noreturn]] void raise_read_failure(read_phase phase);
[[noreturn]] void raise_unread_refused();

// The next character, or end_of_input; a failed read raises device_error.
inline int getc(text_stream* file, read_phase phase) {
  const int c = file->handle->getc();
  if (c == platform_stream::read_failed) [[unlikely]]
    raise_read_failure(phase);
  return c;
}

// Gives back the character just read; end_of_input is not given back. The
// platform's streams always take the one byte back: the refusal is there
// for a stream that keeps none, which the program never has.
inline void ungetc(int c, text_stream* file) {
  if (c == end_of_input) return;
  if (!file->handle->ungetc(c)) [[unlikely]]
    raise_unread_refused();
}

// Passes over blanks and line and page terminators, counting them, and
// leaves the first other character in the input; end of input raises
// end_error.
void load_skip(text_stream* file);

}  // namespace velmorick
