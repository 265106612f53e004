#include "console/integer_loader.h"

#include <algorithm>
#include <span>

#include "console/text_input.h"

namespace velmorick {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_extended_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

using digit_test = bool (*)(int);

// Stores a run of characters as store_char would, one after the other.
void store_run(text_stream* file, std::span<const unsigned char> run, field_buffer& field) {
  file->col += static_cast<count>(run.size());
  field.loaded += run.size();
  const std::size_t held = std::min(run.size(), field_capacity - field.fill);
  std::copy_n(run.begin(), held, field.text + field.fill);
  field.fill += held;
  // Past the 255th character each one overwrites the last position.
  if (held < run.size()) field.text[field_capacity - 1] = static_cast<char>(run.back());
}

// Digits, with an underscore stored only right after a digit. The bytes
// that the stream has ready are taken a run at a time; the first that does
// not fit then stays where it is, as if it had been read and given back.
bool load_digit_run(text_stream* file, field_buffer& field, digit_test is_field_digit) {
  bool stored = false;
  bool after_digit = false;
  for (;;) {
    const std::span<const unsigned char> ready = file->handle->ready_bytes();
    std::size_t n = 0;
    for (;;) {
      const std::size_t digits_from = n;
      while (n < ready.size() && is_field_digit(ready[n])) ++n;
      if (n > digits_from) after_digit = true;
      if (n == ready.size() || ready[n] != '_' || !after_digit) break;
      ++n;
      after_digit = false;
    }
    if (n > 0) {
      store_run(file, ready.first(n), field);
      file->handle->take_ready(n);
      stored = true;
    }
    if (n < ready.size()) return stored;

    const int c = getc(file, read_phase::loading);
    const bool digit = is_field_digit(c);
    if (!digit && !(c == '_' && after_digit)) {
      ungetc(c, file);
      return stored;
    }
    store_char(file, static_cast<char>(c), field);
    stored = true;
    after_digit = digit;
  }
}

}  // namespace

void store_char(text_stream* file, char c, field_buffer& field) {
  ++file->col;
  ++field.loaded;
  // Past the 255th character each one overwrites the last position.
  if (field.fill < field_capacity) ++field.fill;
  field.text[field.fill - 1] = c;
}

bool load(text_stream* file, field_buffer& field, char accepted1, char accepted2) {
  const auto fits = [=](int c) {
    return c == static_cast<unsigned char>(accepted1) || c == static_cast<unsigned char>(accepted2);
  };
  const std::span<const unsigned char> ready = file->handle->ready_bytes();
  if (!ready.empty()) {
    // A ready byte is looked at where it stands: one that does not fit
    // stays there, as if read and given back.
    if (!fits(ready[0])) return false;
    file->handle->take_ready(1);
    store_char(file, static_cast<char>(ready[0]), field);
    return true;
  }
  const int c = getc(file, read_phase::loading);
  if (fits(c)) {
    store_char(file, static_cast<char>(c), field);
    return true;
  }
  ungetc(c, file);
  return false;
}

bool load(text_stream* file, field_buffer& field, char accepted) {
  return load(file, field, accepted, accepted);
}

bool load_digits(text_stream* file, field_buffer& field) {
  // The first character must be a digit: an underscore never starts a run.
  return load_digit_run(file, field, is_digit);
}

bool load_extended_digits(text_stream* file, field_buffer& field) {
  return load_digit_run(file, field, is_extended_digit);
}

std::size_t load_integer(text_stream* file, field_buffer& field) {
  load_skip(file);
  load(file, field, '+', '-');
  if (load_digits(file, field)) {
    if (load(file, field, '#', ':')) {
      // Closed only by the character standing where the opening mark went.
      const std::size_t mark_at = field.fill - 1;
      load_extended_digits(file, field);
      load(file, field, field.text[mark_at]);
    }
    if (load(file, field, 'E', 'e')) {
      load(file, field, '+', '-');
      load_digits(file, field);
    }
  }
  return field.fill;
}

}  // namespace velmorick
