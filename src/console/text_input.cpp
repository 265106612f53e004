#include "console/text_input.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// True when all eight bytes from p are line feeds.
bool eight_line_feeds(const unsigned char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word == 0x0A0A0A0A0A0A0A0A;
}

}  // namespace

void raise_read_failure(read_phase phase) {
  raise_exception(&device_error, phase == read_phase::skipping ? "a-textio:778" : "a-tigeau:101");
}

void raise_unread_refused() { raise_exception(&device_error, "a-tigeau:471"); }

void load_skip(text_stream* file) {
  platform_stream& in = *file->handle;
  position at{file->line, velmorick::col(*file)};
  for (;;) {
    const std::span<const unsigned char> ready = in.ready();
    std::size_t n = 0;
    while (n < ready.size()) {
      if (ready.size() - n >= 8 && eight_line_feeds(&ready[n])) {
        // Empty lines, eight at a time.
        n += 8;
        at.line += 8;
        at.col = 1;
      } else if (count_skipped(file, at, ready[n])) {
        ++n;
      } else {
        break;
      }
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
      if (c == end_of_input) raise_exception(&end_error, "a-textio:409");
      ungetc(c, file);
      return;
    }
  }
}

}  // namespace velmorick
