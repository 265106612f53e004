#include "console/integer_image.h"

#include <algorithm>

namespace velmorick {

namespace {

// The magnitude as unsigned, so that -2147483648 has a magnitude too.
std::uint32_t magnitude(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return value < 0 ? 0U - bits : bits;
}

// Writes the digits of n in base just before end; returns where they start.
char* put_digits(char* end, std::uint32_t n, std::uint32_t base) {
  static constexpr char digit_chars[] = "0123456789ABCDEF";
  do {
    *--end = digit_chars[n % base];
    n /= base;
  } while (n != 0);
  return end;
}

// Copies the image into the field, with blanks to its left up to width.
void right_align(const char* begin, const char* end, int width, image_buffer& out) {
  const auto length = static_cast<std::size_t>(end - begin);
  const auto field = std::max(length, static_cast<std::size_t>(width));
  const auto blanks = field - length;
  std::fill_n(out.text, blanks, ' ');
  std::copy(begin, end, out.text + blanks);
  out.length = field;
}

// Room for a sign, a base, two marks and 32 binary digits.
constexpr std::size_t scratch_size = 40;

// "-2147483648": no decimal image is longer.
constexpr std::size_t longest_decimal_image = 11;

// A field of at most this many characters is blanked whole: a fill of a
// fixed size, which the compiler lays in a store or two.
constexpr std::size_t short_field = 16;

// The decimal image at the right end of a field that holds it whatever
// the value: written in place, over blanks.
void set_image_in_field(std::int32_t value, std::size_t field, image_buffer& image) {
  if (field <= short_field) {
    std::fill_n(image.text, short_field, ' ');
  } else {
    std::fill_n(image.text, field, ' ');
  }
  char* begin = put_digits(image.text + field, magnitude(value), 10);
  if (value < 0) *--begin = '-';
  image.length = field;
}

// The decimal image right-aligned in a narrower field, or bare for width 0.
// Out of line, like the based image: clang inlines both into the put of
// every field of the dialogue (the ones above) otherwise, some 500
// instructions a complete run, which brings the benchmark's rows "complete
// run, instructions, built by clang-14, against the floor" and its clang-19
// row within 1% of their target.
[[gnu::noinline]] void set_image_width_integer(std::int32_t value, int width, image_buffer& image) {
  char scratch[scratch_size];
  char* const end = scratch + scratch_size;
  char* begin = put_digits(end, magnitude(value), 10);
  if (value < 0) *--begin = '-';
  right_align(begin, end, width, image);
}

// The based image right-aligned in width characters.
[[gnu::noinline]] void set_image_based_integer(std::int32_t value, int width, int base, image_buffer& image) {
  char scratch[scratch_size];
  char* const end = scratch + scratch_size;
  char* begin = end;
  *--begin = '#';
  begin = put_digits(begin, magnitude(value), static_cast<std::uint32_t>(base));
  *--begin = '#';
  begin = put_digits(begin, static_cast<std::uint32_t>(base), 10);
  if (value < 0) *--begin = '-';
  right_align(begin, end, width, image);
}

}  // namespace

void set_image(std::int32_t value, int width, int base, image_buffer& image) {
  if (base != 10) {
    set_image_based_integer(value, width, base, image);
  } else if (static_cast<std::size_t>(width) >= longest_decimal_image) {
    set_image_in_field(value, static_cast<std::size_t>(width), image);
  } else {
    set_image_width_integer(value, width, image);
  }
}

}  // namespace velmorick
