#include "console/integer_loader.h"

#include <algorithm>
#include <span>

#include "console/text_input.h"

namespace velmorick {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_extended_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Stores characters taken from the input, in order, each counted in col.
// Past the 255th character each one overwrites the last position.
void store(text_stream* file, std::span<const unsigned char> run, field_buffer& field) {
  if (run.empty()) return;
  file->col += static_cast<count>(run.size());
  field.loaded += run.size();
  const std::size_t held = std::min(run.size(), field_capacity - field.fill);
  std::copy_n(run.begin(), held, field.text + field.fill);
  field.fill += held;
  if (held < run.size()) field.text[field_capacity - 1] = static_cast<char>(run.back());
}

void store_char(text_stream* file, int c, field_buffer& field) {
  const auto byte = static_cast<unsigned char>(c);
  store(file, {&byte, 1}, field);
}

// Stores the next character if it is one of the accepted ones, else pushes
// it back.
bool load(text_stream* file, field_buffer& field, char accepted1, char accepted2) {
  const int c = getc(file, read_phase::loading);
  if (c != static_cast<unsigned char>(accepted1) && c != static_cast<unsigned char>(accepted2)) {
    ungetc(c, file);
    return false;
  }
  store_char(file, c, field);
  return true;
}

bool load(text_stream* file, field_buffer& field, char accepted) { return load(file, field, accepted, accepted); }

// Which characters continue a run of digits: a digit, or an underscore
// right after a digit (so never the first one).
class digit_run {
 public:
  using digit_test = bool (*)(int);
  explicit digit_run(digit_test is_field_digit) : is_field_digit_(is_field_digit) {}

  bool continues(int c) {
    if (is_field_digit_(c)) {
      after_digit_ = true;
      return true;
    }
    if (c != '_' || !after_digit_) return false;
    after_digit_ = false;
    return true;
  }

 private:
  digit_test is_field_digit_;
  bool after_digit_ = false;
};

// Stores the run of digits that comes next and pushes back the character
// after it. The bytes the stream has ready are looked at where they stand
// and stored at once; the one that ends them is read like any other.
bool load_digit_run(text_stream* file, field_buffer& field, digit_run run) {
  platform_stream& in = *file->handle;
  bool stored = false;
  for (;;) {
    const std::span<const unsigned char> ready = in.ready();
    std::size_t n = 0;
    while (n < ready.size() && run.continues(ready[n])) ++n;
    store(file, ready.first(n), field);
    in.take(n);
    stored = stored || n > 0;
    const int c = getc(file, read_phase::loading);
    if (!run.continues(c)) {
      ungetc(c, file);
      return stored;
    }
    store_char(file, c, field);
    stored = true;
  }
}

bool load_digits(text_stream* file, field_buffer& field) { return load_digit_run(file, field, digit_run(is_digit)); }

bool load_extended_digits(text_stream* file, field_buffer& field) {
  return load_digit_run(file, field, digit_run(is_extended_digit));
}

}  // namespace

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
