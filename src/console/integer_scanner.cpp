/*
 * Converts the text of an integer, decimal or based and with an optional exponent, to a 32-bit
 * value. The steps share one scan record and run in a fixed order: sign, leading digits, base,
 * exponent, scaling, range check. Each scanning step starts where the one before left ptr.
 * Malformed text raises at once, while a value grown too large while digits are read is only
 * flagged and raised after the scan.
 */
#include "console/integer_scanner.h"

#include <limits>

#include "failure/messages.h"

namespace velmorick {

namespace {

using magnitude_t = std::uint64_t;  // holds every 32-bit magnitude times a base
constexpr magnitude_t magnitude_limit = std::numeric_limits<std::uint32_t>::max();
// The last value that can take one more decimal digit here: 214748363 * 10 + 9 = 2147483639, which
// fits 32 bits.
constexpr std::uint32_t exponent_limit = 214748363;

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_based_digit(char c) { return digit_value(c) >= 0; }

// The unread text is [ptr, last). here() does no bounds check, so at_end() must be false before it
// is called.
struct scan {
  const char* text;
  std::size_t last;
  std::size_t ptr;
  // Once set it stays set, since later digits may fit again after one was dropped.
  bool overflow = false;

  bool at_end() const { return ptr >= last; }
  bool is_last(std::size_t at) const { return at + 1 == last; }
  char here() const { return text[ptr]; }
};

// magnitude := magnitude * base + digit, flagging a result above 2^32 - 1.
void accumulate(scan& s, magnitude_t& magnitude, unsigned base, int digit) {
  // Cannot wrap: magnitude is at most 2^32 - 1 and base at most 16. With 429496729 and digit 6 in
  // base 10, next is 4294967296, so the flag is set and magnitude stays 429496729.
  const magnitude_t next = (magnitude * base) + static_cast<magnitude_t>(digit);
  if (next > magnitude_limit) {
    s.overflow = true;
  } else {
    magnitude = next;
  }
}

// After an underscore at s.ptr there must be a digit of the given kind.
void scan_underscore(scan& s, bool (*is_field_digit)(char)) {
  ++s.ptr;
  if (s.at_end() || !is_field_digit(s.here())) raise_exception(message::underscore_without_digit);
}

bool scan_sign(scan& s) {
  const char c = s.here();
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    if (s.is_last(s.ptr)) raise_exception(message::sign_alone);
    ++s.ptr;
  }
  if (!is_digit(s.here())) raise_exception(message::no_digit);
  return negative;
}

// Relies on scan_sign having checked that a digit stands at s.ptr.
magnitude_t scan_raw_unsigned(scan& s) {
  magnitude_t magnitude = 0;
  accumulate(s, magnitude, 10, digit_value(s.here()));
  for (++s.ptr; !s.at_end(); ++s.ptr) {
    if (s.here() == '_') scan_underscore(s, is_digit);
    if (!is_digit(s.here())) break;
    accumulate(s, magnitude, 10, digit_value(s.here()));
  }
  return magnitude;
}

// The part between base marks; returns false when it is given up, leaving
// the scan on the mark.
bool scan_based_part(scan& s, unsigned base, magnitude_t& magnitude) {
  const char mark = s.here();
  std::size_t at = s.ptr + 1;
  if (!is_based_digit(s.text[at])) return false;
  magnitude_t based = 0;
  for (;;) {
    const int digit = digit_value(s.text[at]);
    // A digit too large for the base, as in "2#3#", does not end the scan, so a missing closing
    // mark is still found and raised first.
    if (static_cast<unsigned>(digit) >= base) {
      s.overflow = true;
    } else {
      accumulate(s, based, base, digit);
    }
    if (s.is_last(at)) raise_exception(message::based_part_unclosed);
    const char next = s.text[++at];
    if (next == mark) {
      s.ptr = at + 1;
      magnitude = based;
      return true;
    }
    if (next == '_') {
      if (s.is_last(at) || !is_based_digit(s.text[at + 1]))
        raise_exception(message::underscore_without_digit);
      ++at;
    } else if (!is_based_digit(next)) {
      return false;
    }
  }
}

// For "16#FF#" the magnitude 16 becomes the base, then is replaced by 15 * 16 + 15 = 255. The base
// is returned because the exponent scales by it: "16#F#E1" gives 15 * 16 = 240.
unsigned scan_base(scan& s, magnitude_t& magnitude) {
  const bool marked = !s.at_end() && (s.here() == '#' || s.here() == ':');
  if (!marked || s.is_last(s.ptr)) return 10;
  unsigned base = 16;
  if (magnitude >= 2 && magnitude <= 16) {
    base = static_cast<unsigned>(magnitude);
  } else {
    s.overflow = true;
  }
  scan_based_part(s, base, magnitude);
  return base;
}

std::uint32_t scan_exponent(scan& s) {
  // Without a usable exponent ptr stays on the 'E', so the caller sees that the text was not used
  // up.
  if (s.at_end() || (s.here() != 'E' && s.here() != 'e') || s.is_last(s.ptr)) return 0;
  std::size_t at = s.ptr + 1;
  if (s.text[at] == '+') {
    if (s.is_last(at)) return 0;
    ++at;
  }
  // Integers take no negative exponent.
  if (!is_digit(s.text[at])) return 0;
  std::uint32_t exponent = 0;
  s.ptr = at;
  for (; !s.at_end(); ++s.ptr) {
    if (s.here() == '_') scan_underscore(s, is_digit);
    if (!is_digit(s.here())) break;
    // Past this the exponent is far too large anyway; the digits are only read.
    if (exponent <= exponent_limit)
      exponent = exponent * 10 + static_cast<std::uint32_t>(digit_value(s.here()));
  }
  return exponent;
}

magnitude_t scale(magnitude_t magnitude, unsigned base, std::uint32_t exponent) {
  // Zero never reaches the limit below, so a huge exponent would otherwise keep the loop running
  // for all its steps.
  if (magnitude == 0) return 0;
  for (std::uint32_t i = 0; i < exponent; ++i) {
    // Dividing first keeps the product within the limit; as base is at least 2, a nonzero
    // magnitude raises within 32 steps.
    if (magnitude > magnitude_limit / base) raise_exception(message::value_too_large);
    magnitude *= base;
  }
  return magnitude;
}

std::int32_t in_range(magnitude_t magnitude, bool negative) {
  constexpr magnitude_t max_positive = std::numeric_limits<std::int32_t>::max();
  if (magnitude <= max_positive) {
    const auto value = static_cast<std::int32_t>(magnitude);
    return negative ? -value : value;
  }
  // 2147483648 is valid only with a minus sign, and has no positive int32_t to negate.
  if (negative && magnitude == max_positive + 1) return std::numeric_limits<std::int32_t>::min();
  raise_exception(message::value_out_of_range);
}

}  // namespace

std::int32_t scan_integer(const char* text, std::size_t& ptr, std::size_t last) {
  scan s{text, last, ptr};
  if (s.at_end()) raise_exception(message::empty_field);
  const bool negative = scan_sign(s);
  magnitude_t magnitude = scan_raw_unsigned(s);
  const unsigned base = scan_base(s, magnitude);
  const std::uint32_t exponent = scan_exponent(s);
  magnitude = scale(magnitude, base, exponent);
  if (s.overflow) raise_exception(message::value_too_large);
  const std::int32_t value = in_range(magnitude, negative);
  // Reached only on success: when anything raises, the caller's ptr is unchanged.
  ptr = s.ptr;
  return value;
}

}  // namespace velmorick
