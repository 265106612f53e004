#include "console/text_input.h"

#include <cstddef>
#include <span>

#include "failure/messages.h"

namespace velmorick {

namespace {

// The line and column of a stream, kept in locals while a loop moves them
// and stored once after it.
struct position {
  count line;
  count col;

  void store(text_stream* file) const {
    file->line = line;
    set_col(file, col);
  }
};

// Counts a blank or a terminator; false for any other character, which is
// then not counted. A page break, which is rare, counts in the record.
bool count_skipped(text_stream* file, position& at, int c) {
  if (c == '\n') {
    ++at.line;
    at.col = 1;
    return true;
  }
  if (c > ' ') return false;  // what ends the skipping, mostly
  if (c == ' ' || c == '\t') {
    ++at.col;
    return true;
  }
  if (c != '\f' || !file->is_regular_file) return false;
  ++file->page;
  at.line = 1;
  return true;
}

}  // namespace

void raise_read_failure(read_phase phase) {
  raise_exception(phase == read_phase::skipping ? message::read_failed_skipping
                                                : message::read_failed_loading);
}

void raise_unread_refused() { raise_exception(message::unread_refused); }

void load_skip(text_stream* file) {
  platform_stream& in = *file->handle;
  position at{file->line, velmorick::col(*file)};
  for (;;) {
    const std::span<const unsigned char> ready = in.ready();
    std::size_t n = 0;
    for (;;) {
      // Empty lines, a run at a time.
      const std::size_t line_feeds_from = n;
      while (n < ready.size() && ready[n] == '\n') ++n;
      if (n > line_feeds_from) {
        at.line += static_cast<count>(n - line_feeds_from);
        at.col = 1;
      }
      if (n == ready.size() || !count_skipped(file, at, ready[n])) break;
      ++n;
    }
    in.take(n);
    // The first byte that is not skipped stays where it stands, as if read
    // and given back.
    if (n < ready.size()) {
      at.store(file);
      return;
    }
    // Past the ready bytes, the next one is read, and given back if it is
    // not skipped.
    const int c = in.getc();
    if (!count_skipped(file, at, c)) {
      at.store(file);
      if (c == platform_stream::read_failed) raise_read_failure(read_phase::skipping);
      if (c == end_of_input) raise_exception(message::input_ended);
      ungetc(c, file);
      return;
    }
  }
}

}  // namespace velmorick
