#include "console/text_input.h"

#include "failure/raise.h"

namespace velmorick {

namespace {

constexpr int line_feed = '\n';
constexpr int form_feed = '\f';

bool is_blank(int c) { return c == ' ' || c == '\t'; }

}  // namespace

void raise_read_failure(read_phase phase) {
  raise_exception(&device_error, phase == read_phase::skipping ? "a-textio:778" : "a-tigeau:101");
}

void raise_unread_refused() { raise_exception(&device_error, "a-tigeau:471"); }

int get_character(text_stream* file) {
  for (;;) {
    const int c = getc(file, read_phase::skipping);
    if (c == end_of_input) raise_exception(&end_error, "a-textio:409");
    if (c == line_feed) {
      ++file->line;
      file->col = 1;
    } else if (c == form_feed && file->is_regular_file) {
      ++file->page;
      file->line = 1;
    } else {
      ++file->col;
      return c;
    }
  }
}

void load_skip(text_stream* file) {
  int c = get_character(file);
  while (is_blank(c)) c = get_character(file);
  ungetc(c, file);
  --file->col;  // counted again only if it is stored
}

}  // namespace velmorick
