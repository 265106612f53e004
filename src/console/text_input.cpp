#include "console/text_input.h"

#include "failure/raise.h"

namespace velmorick {

namespace {

// The counters of a stream, kept in locals while a loop moves them and
// stored once after it.
struct position {
  count page;
  count line;
  count col;
};

// Counts a blank or a terminator; false for any other character, which is
// then not counted.
bool count_skipped(position& at, int c, bool pages) {
  if (c == '\n') {
    ++at.line;
    at.col = 1;
  } else if (c == ' ' || c == '\t') {
    ++at.col;
  } else if (c == '\f' && pages) {
    ++at.page;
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
  const bool pages = file->is_regular_file;
  position at{file->page, file->line, file->col};
  int c = 0;
  do {
    c = in.getc();
  } while (count_skipped(at, c, pages));
  file->page = at.page;
  file->line = at.line;
  file->col = at.col;
  if (c == platform_stream::read_failed) raise_read_failure(read_phase::skipping);
  if (c == end_of_input) raise_exception(&end_error, "a-textio:409");
  ungetc(c, file);
}

}  // namespace velmorick
