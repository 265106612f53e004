#include "console/text_input.h"

#include <span>

#include "failure/raise.h"

namespace velmorick {

namespace {

constexpr int line_feed = '\n';
constexpr int form_feed = '\f';

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// Counts a line or page terminator; false for any other character.
bool count_terminator(text_stream* file, int c) {
  if (c == line_feed) {
    ++file->line;
    file->col = 1;
    return true;
  }
  if (c == form_feed && file->is_regular_file) {
    ++file->page;
    file->line = 1;
    return true;
  }
  return false;
}

// Skips the blanks and terminators among the bytes the stream has ready;
// false when they all were, and the skipping goes on past them.
bool skip_ready(text_stream* file) {
  const std::span<const unsigned char> ready = file->handle->ready_bytes();
  std::size_t n = 0;
  for (; n < ready.size(); ++n) {
    if (is_blank(ready[n])) {
      ++file->col;
    } else if (!count_terminator(file, ready[n])) {
      break;
    }
  }
  file->handle->take_ready(n);
  // The first other byte stays where it is, as if read and given back.
  return n < ready.size();
}

}  // namespace

void raise_read_failure(read_phase phase) {
  raise_exception(&device_error, phase == read_phase::skipping ? "a-textio:778" : "a-tigeau:101");
}

void raise_unread_refused() { raise_exception(&device_error, "a-tigeau:471"); }

int get_character(text_stream* file) {
  for (;;) {
    const int c = getc(file, read_phase::skipping);
    if (c == end_of_input) raise_exception(&end_error, "a-textio:409");
    if (!count_terminator(file, c)) {
      ++file->col;
      return c;
    }
  }
}

void load_skip(text_stream* file) {
  for (;;) {
    if (skip_ready(file)) return;
    const int c = get_character(file);
    if (!is_blank(c)) {
      ungetc(c, file);
      --file->col;  // counted again only if it is stored
      return;
    }
  }
}

}  // namespace velmorick
