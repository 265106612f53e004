#pragma once

#include "console/text_stream.h"

namespace velmorick {

inline constexpr int end_of_input = platform_stream::end_of_input;

// Which phase a read belongs to decides the message of a failed read.
enum class read_phase { skipping, loading };

[[noreturn]] void raise_read_failure(read_phase phase);

// The next character, or end_of_input; a failed read raises device_error.
// Every character of the input goes through here, so it is inline.
inline int getc(text_stream* file, read_phase phase) {
  const int c = file->handle->next_byte();
  if (c == platform_stream::read_failed) [[unlikely]]
    raise_read_failure(phase);
  return c;
}
[[noreturn]] void raise_unread_refused();

// Gives back the character just read; end_of_input is not given back.
inline void ungetc(int c, text_stream* file) {
  if (c == end_of_input) return;
  if (!file->handle->give_back(c)) [[unlikely]]
    raise_unread_refused();
}

// The next character that is not a line or page terminator, keeping the
// counters; end of input raises end_error.
int get_character(text_stream* file);

// Passes over blanks and terminators and leaves the first other character
// in the input.
void load_skip(text_stream* file);

}  // namespace velmorick
