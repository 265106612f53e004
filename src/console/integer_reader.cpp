#include "console/integer_reader.h"

#include "console/integer_loader.h"
#include "console/integer_scanner.h"
#include "failure/messages.h"
#include "failure/raise.h"

namespace velmorick {

namespace {

// Raises data_error when the conversion stopped before the last character.
void check_end_of_field(std::size_t last, std::size_t ptr) {
  if (ptr < last) raise_exception(message::field_ends_early);
}

std::int32_t read_integer(text_stream* file) {
  field_buffer field;
  const std::size_t last = load_integer(file, field);
  if (!held_whole(field)) raise_exception(message::field_too_long);
  std::size_t ptr = 0;
  const std::int32_t item = scan_integer(field.text, ptr, last);
  check_end_of_field(last, ptr);
  return item;
}

// What get turns an error raised inside it into: every constraint_error
// becomes the reader's data_error.
exception_occurrence reader_error(const exception_occurrence& raised) {
  if (raised.id == &constraint_error) return make_occurrence(message::not_an_integer);
  return raised;
}

// The stream is checked as put checks its own: an empty reference is no
// stream, and a stream that only writes has nothing to read.
void check_input(const text_stream* file) {
  if (file == nullptr) raise_exception(message::file_not_open);
  if (file->mode != file_mode::in_file && file->mode != file_mode::inout_file) {
    raise_exception(message::wrong_file_mode);
  }
}

}  // namespace

std::int32_t get(text_stream* file) {
  check_input(file);
  return with_conversion(&reader_error, [file] { return read_integer(file); });
}

std::int32_t get() { return get(current_input()); }

}  // namespace velmorick
