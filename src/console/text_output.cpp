#include "console/text_output.h"

#include <algorithm>

#include "console/integer_image.h"
#include "failure/messages.h"

namespace velmorick {

namespace {

// put_line sends at most this much text with its terminator in one block.
constexpr std::size_t line_block = 512;

void check_output(const text_stream* file) {
  if (file == nullptr) raise_exception(message::file_not_open);
  if (file->mode == file_mode::in_file) raise_exception(message::wrong_file_mode);
}

// A field is never split across lines. Bounded lines are the console's
// interface; the program itself never bounds one.
void check_on_one_line(text_stream* file, std::size_t length) {
  if (file->line_length == 0) return;
  const auto field = static_cast<count>(length);
  if (field > file->line_length) raise_exception(message::field_longer_than_line);
  if (col(*file) + field - 1 > file->line_length) new_line(file, 1);
}

void put_bounded(text_stream* file, std::string_view text) {
  for (const char c : text) {
    if (col(*file) > file->line_length) new_line(file, 1);
    putc(c, file);
    set_col(file, col(*file) + 1);
  }
}

void check_field(int width, int base) {
  if (width < 0 || width > max_field_width || base < 2 || base > 16)
    raise_exception(message::bad_width_or_base);
}

void write_checked(text_stream* file, const char* data, std::size_t n) {
  if (n > 0 && !file->handle->write_block(data, n)) raise_exception(message::block_write_failed);
}

// put of a text on a stream that has been checked. Inline, as GCC then
// folds it into each put: called, it costs a complete run some 850
// instructions.
inline void put_checked(text_stream* file, std::string_view text) {
  if (text.empty()) return;
  if (file->line_length > 0) {
    put_bounded(file, text);
    return;
  }
  write_checked(file, text.data(), text.size());
  set_col(file, col(*file) + static_cast<count>(text.size()));
}

}  // namespace

void put_char(platform_stream& channel, char c) {
  if (!channel.write_char(c)) raise_exception(message::character_write_failed);
}

// Leaves line and column alone; put_bounded and new_line count what they send.
void putc(char c, text_stream* file) { put_char(*file->handle, c); }

void write_buf(text_stream* file, const char* data, std::size_t n) { write_checked(file, data, n); }

void put(text_stream* file, std::string_view text) {
  check_output(file);
  put_checked(file, text);
}

void put(std::string_view text) { put(current_output(), text); }

void put_line(text_stream* file, std::string_view text) {
  check_output(file);
  if (file->line_length > 0) {
    put(file, text);
    new_line(file, 1);
    return;
  }
  if (text.size() > line_block) {
    // Only the last 512 characters share a block with the terminator: a text of 600 sends 88
    // first, then 513 with the line feed.
    const std::size_t head = text.size() - line_block;
    // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): head bytes of the view, no terminator read
    write_checked(file, text.data(), head);
    text.remove_prefix(head);
  }
  char block[line_block + 1];
  std::copy(text.begin(), text.end(), block);
  block[text.size()] = '\n';
  ++file->line;
  write_checked(file, block, text.size() + 1);
  set_col(file, 1);
}

void put_line(std::string_view text) { put_line(current_output(), text); }

void new_line(text_stream* file, count spacing) {
  if (spacing < 1) raise_exception(message::spacing_below_one);
  check_output(file);
  for (count i = 0; i < spacing; ++i) {
    putc('\n', file);
    ++file->line;
  }
  set_col(file, 1);
}

void new_line(count spacing) { new_line(current_output(), spacing); }

void put(text_stream* file, std::int32_t item, int width, int base) {
  check_field(width, base);
  image_buffer image;
  set_image(item, width, base, image);
  check_output(file);
  // Needs the finished image for its length. Once it returns, the field fits on the current line,
  // so put_bounded will not break it.
  check_on_one_line(file, image.length);
  put_checked(file, {image.text, image.length});
}

void put(std::int32_t item, int width, int base) { put(current_output(), item, width, base); }

}  // namespace velmorick
