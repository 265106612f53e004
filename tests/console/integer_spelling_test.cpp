// Round trip of the integer reader over random spellings: every 32-bit value
// written in any valid form reads back as itself, a value just outside the
// range is rejected, and each read leaves exactly what followed the field.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/integer_reader.h"
#include "console_fixture.h"
#include "failure/exception_data.h"

namespace velmorick::testing {
namespace {

constexpr std::uint32_t seed = 20261216;
constexpr int lines = 5000;
constexpr std::size_t longest_field = 255;

// Random spellings of a magnitude with a sign.
class speller {
 public:
  explicit speller(std::mt19937& random) : random_(random) {}

  // In the base given, or else in decimal without marks.
  std::string spell(std::uint64_t magnitude, bool negative, unsigned base) {
    std::string field;
    if (negative) {
      field += '-';
    } else if (chance(4)) {
      field += '+';
    }
    const unsigned exponent = exponent_for(magnitude, base);
    std::uint64_t mantissa = magnitude;
    for (unsigned i = 0; i < exponent && magnitude != 0; ++i) mantissa /= base;
    if (base == 10 && chance(2)) {
      field += numeral(mantissa, 10);
    } else {
      const char mark = chance(2) ? '#' : ':';
      field += numeral(base, 10);
      field += mark;
      field += numeral(mantissa, base);
      field += mark;
    }
    if (exponent > 0 || chance(10)) {
      field += chance(2) ? 'E' : 'e';
      if (chance(3)) field += '+';
      field += numeral(exponent, 10);
    }
    return field;
  }

  bool chance(unsigned one_in) { return pick(1, one_in) == 1; }
  unsigned pick(unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(random_);
  }

 private:
  // Any exponent whose power of the base divides the magnitude; zero takes
  // every exponent.
  unsigned exponent_for(std::uint64_t magnitude, unsigned base) {
    if (magnitude == 0) return chance(2) ? 0 : pick(0, 99999);
    unsigned most = 0;
    for (std::uint64_t m = magnitude; m % base == 0; m /= base) ++most;
    return most == 0 || chance(3) ? 0 : pick(1, most);
  }

  // The digits in the base, letters in either case, with leading zeros and
  // single underscores between digits.
  std::string numeral(std::uint64_t value, unsigned base) {
    std::string digits;
    do {
      const auto d = static_cast<unsigned>(value % base);
      const char* letters = chance(2) ? "0123456789abcdef" : "0123456789ABCDEF";
      digits.insert(digits.begin(), letters[d]);
      value /= base;
    } while (value != 0);
    if (chance(4)) digits.insert(0, pick(1, 3), '0');
    std::string spelled;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && chance(5)) spelled += '_';
      spelled += digits[i];
    }
    return spelled;
  }

  std::mt19937& random_;
};

constexpr const char* rejected_field =
    "QEL.IO_EXCEPTIONS.DATA_ERROR : a-tiinio:89 instantiated at a-inteio:18";

// The value read, or the error raised.
std::string read() {
  try {
    return std::to_string(get());
  } catch (const exception_occurrence& raised) {
    return std::string(printed_name(raised.id)) + " : " + std::string(raised.message());
  }
}

struct field_case {
  std::string field;
  bool in_range;
  std::int32_t value;
};

class integer_spelling : public console_fixture {
 protected:
  std::mt19937 random{seed};
  speller s{random};

  std::string separator() {
    std::string blanks(s.pick(1, 3), ' ');
    for (char& c : blanks) c = s.chance(2) ? ' ' : '\t';
    return blanks;
  }

  // Uniform over the range, small, the extremes, or a small number times a
  // power of the base, so that it can be spelled with an exponent.
  std::int64_t any_value(unsigned base) {
    constexpr std::int64_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    switch (s.pick(0, 3)) {
      case 0:
        return std::uniform_int_distribution<std::int64_t>(INT32_MIN, INT32_MAX)(random);
      case 1:
        return std::uniform_int_distribution<std::int64_t>(-1000, 1000)(random);
      case 2:
        return extremes[s.pick(0, std::size(extremes) - 1)];
      default: {
        const bool negative = s.chance(2);
        const std::int64_t largest = negative ? -std::int64_t{INT32_MIN} : INT32_MAX;
        std::int64_t value = s.pick(1, 1000);
        for (unsigned k = s.pick(1, 31); k > 0 && value * base <= largest; --k) value *= base;
        return negative ? -value : value;
      }
    }
  }

  field_case in_range() {
    const unsigned base = s.chance(3) ? 10 : s.pick(2, 16);
    const std::int64_t value = any_value(base);
    const bool negative = value < 0 || (value == 0 && s.chance(8));
    return {s.spell(static_cast<std::uint64_t>(value < 0 ? -value : value), negative, base), true,
            static_cast<std::int32_t>(value)};
  }

  // Just past either end of the range, or just past what 32 bits hold.
  field_case outside() {
    const std::uint64_t near = s.pick(0, 999);
    const bool negative = s.chance(2);
    const std::uint64_t first_outside = negative ? (std::uint64_t{1} << 31) + 1 : std::uint64_t{1} << 31;
    const std::uint64_t magnitudes[] = {first_outside + near, (std::uint64_t{1} << 32) - 1 - near,
                                        (std::uint64_t{1} << 32) + near};
    const unsigned base = s.chance(3) ? 10 : s.pick(2, 16);
    return {s.spell(magnitudes[s.pick(0, 2)], negative, base), false, 0};
  }
};

TEST_F(integer_spelling, every_spelling_reads_back_and_leaves_the_separator) {
  int fields = 0;
  int rejected = 0;
  for (int line = 0; line < lines; ++line) {
    std::vector<field_case> cases;
    std::string text = s.chance(4) ? separator() : "";
    const unsigned count = s.pick(1, 5);
    std::vector<std::size_t> ends;  // where each field ends in the line
    for (unsigned i = 0; i < count; ++i) {
      cases.push_back(s.chance(5) ? outside() : in_range());
      ASSERT_LE(cases.back().field.size(), longest_field) << cases.back().field;
      text += cases.back().field;
      ends.push_back(text.size());
      text += i + 1 < count ? separator() : "\n";
    }
    start(text);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const field_case& c = cases[i];
      const std::string context =
          "field \"" + c.field + "\" of line \"" + text + "\", seed " + std::to_string(seed);
      EXPECT_EQ(read(), c.in_range ? std::to_string(c.value) : rejected_field) << context;
      if (!c.in_range) ++rejected;
      EXPECT_EQ(in.unread(), text.substr(ends[i])) << context;
      if (HasFailure()) return;
      ++fields;
    }
  }
  EXPECT_GT(fields, 2 * lines);
  EXPECT_GT(rejected, lines / 4);
}

}  // namespace
}  // namespace velmorick::testing
