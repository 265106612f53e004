#include "console/integer_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "console/text_input.h"

namespace velmorick {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_extended_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// True when all eight bytes from p are decimal digits: each has 3 as its
// high nibble and keeps it when 6 is added. Taken as one word, in either
// byte order; a carry out of one byte comes only from a byte that fails.
bool eight_decimal_digits(const unsigned char* p) {
  constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0;
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  const std::uint64_t below_ten = ((word + 0x0606060606060606) & high_nibbles) >> 4;
  return ((word & high_nibbles) | below_ten) == 0x3333333333333333;
}

// Passes over the decimal digits from n eight at a time, as far as whole
// words of them go. For the benchmark's row "a byte of one field of 1 MiB
// '0'" (at most a getc loop's instructions a byte): the byte loop alone
// takes 7 instructions a byte, the getc loop 6.
std::size_t pass_eight_digit_words(std::span<const unsigned char> bytes, std::size_t n) {
  while (bytes.size() - n >= 8 && eight_decimal_digits(&bytes[n])) n += 8;
  return n;
}

enum class digits { decimal, extended };

// The characters a digit step takes: digits, and an underscore right after
// a digit (so never the first one).
template <digits kind>
class digit_run {
 public:
  bool continues(int c) {
    if (is_field_digit(c)) {
      after_digit_ = true;
      return true;
    }
    if (c != '_' || !after_digit_) return false;
    after_digit_ = false;
    return true;
  }

  // How many bytes from the first continue the run, as calls of continues
  // would tell.
  std::size_t length(std::span<const unsigned char> bytes) {
    std::size_t n = 0;
    for (;;) {
      const std::size_t digits_from = n;
      if constexpr (kind == digits::decimal) n = pass_eight_digit_words(bytes, n);
      while (n < bytes.size() && is_field_digit(bytes[n])) ++n;
      if (n > digits_from) after_digit_ = true;
      if (n == bytes.size() || !continues(bytes[n])) return n;
      ++n;
    }
  }

 private:
  static bool is_field_digit(int c) { return kind == digits::decimal ? is_digit(c) : is_extended_digit(c); }

  bool after_digit_ = false;
};

// Stores characters taken from the input, in order, each counted in col.
// Past the 255th character each one overwrites the last position.
void store(text_stream* file, std::span<const unsigned char> run, field_buffer& field) {
  if (run.empty()) return;
  set_col(file, col(*file) + static_cast<count>(run.size()));
  field.loaded += run.size();
  const std::size_t held = std::min(run.size(), field_capacity - field.fill);
  std::copy_n(run.begin(), held, field.text + field.fill);
  field.fill += held;
  if (held < run.size()) field.text[field_capacity - 1] = static_cast<char>(run.back());
}

// Stores the next character if it is one of the accepted ones, else gives
// it back.
bool load(text_stream* file, field_buffer& field, char accepted1, char accepted2) {
  const int c = getc(file, read_phase::loading);
  if (c != static_cast<unsigned char>(accepted1) && c != static_cast<unsigned char>(accepted2)) {
    ungetc(c, file);
    return false;
  }
  const auto byte = static_cast<unsigned char>(c);
  store(file, {&byte, 1}, field);
  return true;
}

bool load(text_stream* file, field_buffer& field, char accepted) {
  return load(file, field, accepted, accepted);
}

// Stores the run of digits that comes next, the bytes the stream has ready
// at once.
template <digits kind>
bool load_digit_run(text_stream* file, field_buffer& field) {
  platform_stream& in = *file->handle;
  digit_run<kind> run;
  bool stored = false;
  for (;;) {
    const std::span<const unsigned char> ready = in.ready();
    const std::size_t n = run.length(ready);
    store(file, ready.first(n), field);
    in.take(n);
    stored = stored || n > 0;
    // The byte that ends the run stays where it stands, as if read and
    // given back.
    if (n < ready.size()) return stored;
    // Past the ready bytes, the next one is read, and given back if it
    // does not continue the run.
    const int c = getc(file, read_phase::loading);
    if (!run.continues(c)) {
      ungetc(c, file);
      return stored;
    }
    const auto byte = static_cast<unsigned char>(c);
    store(file, {&byte, 1}, field);
    stored = true;
  }
}

bool load_digits(text_stream* file, field_buffer& field) {
  return load_digit_run<digits::decimal>(file, field);
}

bool load_extended_digits(text_stream* file, field_buffer& field) {
  return load_digit_run<digits::extended>(file, field);
}

}  // namespace

std::size_t load_integer(text_stream* file, field_buffer& field) {
  load_skip(file);
  load(file, field, '+', '-');
  if (load_digits(file, field)) {
    if (load(file, field, '#', ':')) {
      // Closed only by the character standing where the opening mark went
      // when the closing one is loaded: the mark itself, unless a field
      // past 255 characters has overwritten that place since.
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
