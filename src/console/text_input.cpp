#include "console/text_input.h"

#include <cstddef>
#include <span>

#include "failure/raise.h"

namespace velmorick {

namespace {

// The line and column of a stream, kept in locals while a loop moves them
// and stored once after it.
struct position {
  count line;
  count col;

  void store(text_stream* file) const {
    file->line = line;
    file->col = col;
  }
};

// Counts a blank or a terminator; false for any other character, which is
// then not counted. A page break, which is rare, counts in the record.
bool count_skipped(text_stream* file, position& at, int c) {
  if (c == '\n') {
    ++at.line;
    at.col = 1;
  } else if (c > ' ') {
    return false;
  } else if (c == ' ' || c == '\t') {
    ++at.col;
  } else if (c == '\f' && file->is_regular_file) {
    ++file->page;
    at.line = 1;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void raise_read_failure(read_phase phase) {
  raise_exception(&device_error, phase == read_phase::skipping ? "a-textio:778" : "a-tigeau:101");
}

void raise_unread_refused() { raise_exception(&device_error, "a-tigeau:471"); }

void load_skip(text_stream* file) {
  platform_stream& in = *file->handle;
  position at{file->line, file->col};
  for (;;) {
    const std::span<const unsigned char> ready = in.ready();
    std::size_t n = 0;
    while (n < ready.size() && count_skipped(file, at, ready[n])) ++n;
    in.take(n);
    at.store(file);
    if (n < ready.size()) return;
    if (peek(file, read_phase::skipping) == end_of_input) raise_exception(&end_error, "a-textio:409");
  }
}

}  // namespace velmorick
