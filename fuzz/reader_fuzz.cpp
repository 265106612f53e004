// The integer reader on arbitrary standard input: get is called until it
// raises, and every call is checked against a model of the field syntax.
//
// Layout of a fuzz input: byte 0 holds flags (bit 0: standard input is a
// regular file, bit 1: the stream refuses every push-back, bit 2: one read
// fails), bytes 1 and 2 the offset (little-endian) of the input byte whose
// read fails; everything after them is standard input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "allocation_count.h"
#include "console/integer_loader.h"
#include "console/integer_reader.h"
#include "console/text_stream.h"
#include "failure/exception_data.h"
#include "fake_stream.h"
#include "fuzz_report.h"

namespace {

using velmorick::count;
using velmorick::exception_occurrence;
using velmorick::testing::fake_stream;

constexpr const char* bad_integer = "a-tiinio:89 instantiated at a-inteio:18";
constexpr const char* stops_early = "a-tigeau:59";

[[noreturn]] void finding(const char* what, std::string_view rest) {
  velmorick::fuzzing::report_finding("reader", what, "left before the call", rest);
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_extended_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_blank(int c) { return c == ' ' || c == '\t'; }

int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// What one get takes from the input, by the field syntax alone.
struct expected_take {
  std::size_t skipped = 0;    // blanks and terminators before the field
  std::size_t length = 0;     // the field: every character loaded
  bool end_of_input = false;  // only blanks and terminators were left
};

expected_take take_of(std::string_view rest, bool regular_file) {
  const auto at = [&](std::size_t i) { return i < rest.size() ? static_cast<unsigned char>(rest[i]) : -1; };
  const auto skipped = [&](int c) { return is_blank(c) || c == '\n' || (c == '\f' && regular_file); };
  std::size_t i = 0;
  while (i < rest.size() && skipped(at(i))) ++i;
  if (i == rest.size()) return {i, 0, true};
  const std::size_t start = i;
  const auto take = [&](int a, int b) {
    if (at(i) != a && at(i) != b) return false;
    ++i;
    return true;
  };
  const auto take_run = [&](bool (*digit)(int)) {
    bool any = false;
    for (bool after_digit = false;; any = true) {
      const bool d = digit(at(i));
      if (!d && (at(i) != '_' || !after_digit)) return any;
      after_digit = d;
      ++i;
    }
  };
  take('+', '-');
  if (take_run(is_digit)) {
    if (take('#', ':')) {
      // The field holds 255 characters; each one past them overwrites the
      // last. The closing mark is the character that stands where the
      // opening mark went, which is the last one taken when that was the
      // last position.
      const std::size_t mark_at = i - 1;
      const bool mark_in_last_place = mark_at - start >= velmorick::field_capacity - 1;
      take_run(is_extended_digit);
      const int mark = mark_in_last_place ? at(i - 1) : at(mark_at);
      take(mark, mark);
    }
    if (take('E', 'e')) {
      take('+', '-');
      take_run(is_digit);
    }
  }
  return {start, i - start, false};
}

// The value of a field of the plain form: an optional sign, digits with
// single underscores between them, optionally a based part between two
// equal marks, optionally an exponent with an optional '+'.
struct judgement {
  bool plain = false;                 // the field has the plain form
  std::optional<std::int32_t> value;  // empty: no value (range, base, digit)
};

constexpr std::uint64_t saturated = std::uint64_t{1} << 40;  // far past every 32-bit magnitude

std::uint64_t grow(std::uint64_t magnitude, std::uint64_t base, std::uint64_t digit) {
  const std::uint64_t next = (magnitude * base) + digit;
  return next > saturated ? saturated : next;
}

// Digits from field[i] on, with single underscores between them; false when
// the run is empty or an underscore does not stand between two digits.
bool digit_run(std::string_view field, std::size_t& i, bool (*digit)(int), std::uint64_t base,
               std::uint64_t& magnitude, bool& digit_too_large) {
  const auto at = [&](std::size_t k) { return k < field.size() ? static_cast<unsigned char>(field[k]) : -1; };
  if (!digit(at(i))) return false;
  for (;;) {
    const auto d = static_cast<std::uint64_t>(digit_value(field[i]));
    if (d >= base) digit_too_large = true;
    magnitude = grow(magnitude, base, d);
    ++i;
    if (at(i) == '_') {
      if (!digit(at(i + 1))) return false;
      ++i;
    } else if (!digit(at(i))) {
      return true;
    }
  }
}

judgement judge(std::string_view field) {
  std::size_t i = 0;
  bool negative = false;
  if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
    negative = field[0] == '-';
    ++i;
  }
  bool bad = false;
  std::uint64_t magnitude = 0;
  if (!digit_run(field, i, is_digit, 10, magnitude, bad)) return {};
  std::uint64_t base = 10;
  if (i < field.size() && (field[i] == '#' || field[i] == ':')) {
    const char mark = field[i++];
    base = magnitude;
    if (base < 2 || base > 16) {
      bad = true;
      base = 16;
    }
    magnitude = 0;
    if (!digit_run(field, i, is_extended_digit, base, magnitude, bad)) return {};
    if (i == field.size() || field[i] != mark) return {};
    ++i;
  }
  if (i < field.size() && (field[i] == 'E' || field[i] == 'e')) {
    ++i;
    if (i < field.size() && field[i] == '+') ++i;
    std::uint64_t exponent = 0;
    bool unused = false;
    if (!digit_run(field, i, is_digit, 10, exponent, unused)) return {};
    for (std::uint64_t k = 0; k < exponent && magnitude != 0 && magnitude < saturated; ++k) {
      magnitude = grow(magnitude, base, 0);
    }
  }
  if (i != field.size()) return {};
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (bad || magnitude > limit) return {true, std::nullopt};
  const auto value = static_cast<std::int64_t>(magnitude);
  return {true, static_cast<std::int32_t>(negative ? -value : value)};
}

bool raised(const std::optional<exception_occurrence>& error, const velmorick::exception_data& kind,
            std::string_view message) {
  return error && error->id == &kind && error->message() == message;
}

void require(bool holds, const char* what, std::string_view rest) {
  if (!holds) finding(what, rest);
}

// The reader's failures, and no others.
bool in_failure_table(const std::optional<exception_occurrence>& error) {
  return raised(error, velmorick::data_error, bad_integer) ||
         raised(error, velmorick::data_error, stops_early) ||
         raised(error, velmorick::end_error, "a-textio:409") ||
         raised(error, velmorick::device_error, "a-textio:778") ||
         raised(error, velmorick::device_error, "a-tigeau:101") ||
         raised(error, velmorick::device_error, "a-tigeau:471");
}

// The counters of standard input after the reader took what it took.
struct counters {
  count page, line, col;
  bool operator==(const counters&) const = default;
};

counters now() {
  const velmorick::text_stream& in = *velmorick::standard_input();
  return {in.page, in.line, col(in)};
}

counters after_taking(counters c, std::string_view skipped, std::size_t field_length, bool regular_file) {
  for (const char ch : skipped) {
    if (ch == '\n') {
      ++c.line;
      c.col = 1;
    } else if (ch == '\f' && regular_file) {
      ++c.page;
      c.line = 1;
    } else {
      ++c.col;
    }
  }
  c.col += static_cast<count>(field_length);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool regular_file = (data[0] & 1) != 0;
  const bool refuse_unread = (data[0] & 2) != 0;
  const bool read_fails = (data[0] & 4) != 0;
  const std::size_t fail_at = data[1] | (std::size_t{data[2]} << 8);
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);

  fake_stream in(input);
  fake_stream out;
  fake_stream err;
  in.regular_file = regular_file;
  in.refuse_unread = refuse_unread;
  if (read_fails) in.fail_read_at = fail_at;
  velmorick::init_standard_streams({&in, &out, &err});

  for (std::string before = input;;) {
    const std::size_t pos = input.size() - before.size();
    const expected_take take = take_of(before, regular_file);
    const std::size_t field_end = pos + take.skipped + take.length;
    const std::string_view field = std::string_view(before).substr(take.skipped, take.length);
    const counters at_start = now();

    std::optional<std::int32_t> value;
    std::optional<exception_occurrence> error;
    velmorick::fuzzing::start_counting_allocations();
    try {
      value = velmorick::get();
    } catch (const exception_occurrence& raised_error) {
      error = raised_error;
    }
    require(velmorick::fuzzing::stop_counting_allocations() == 0, "get allocated", before);
    require(!error || in_failure_table(error), "get raised what is not in its failure table", before);

    const std::string rest = in.unread();
    require(rest.size() <= before.size() && before.ends_with(rest),
            "what is left is not the rest of the input", before);
    const std::size_t consumed = before.size() - rest.size();
    const bool takes_field = consumed == take.skipped + take.length;
    const bool counts_field =
        now() ==
        after_taking(at_start, std::string_view(before).substr(0, take.skipped), take.length, regular_file);

    // Which failure comes first, in the order the reader meets them.
    if (read_fails && fail_at >= pos && fail_at <= pos + take.skipped) {
      require(raised(error, velmorick::device_error, "a-textio:778"), "a failed skip is not a-textio:778",
              before);
      require(pos + consumed == fail_at, "a failed skip took the wrong characters", before);
      return 0;
    }
    if (take.end_of_input) {
      require(raised(error, velmorick::end_error, "a-textio:409"), "the end of input is not a-textio:409",
              before);
      require(rest.empty() && counts_field, "the end of input left input or counted wrong", before);
      return 0;
    }
    if (refuse_unread) {
      require(raised(error, velmorick::device_error, "a-tigeau:471"),
              "a refused push-back is not a-tigeau:471", before);
      require(consumed == take.skipped + 1, "a refused push-back took the wrong characters", before);
      return 0;
    }
    if (read_fails && fail_at > pos + take.skipped && fail_at <= field_end) {
      require(raised(error, velmorick::device_error, "a-tigeau:101"), "a failed load is not a-tigeau:101",
              before);
      require(pos + consumed == fail_at, "a failed load took the wrong characters", before);
      return 0;
    }
    // The field was loaded: the reader took it and nothing after it.
    require(takes_field, "get did not take exactly the blanks, terminators and field", before);
    require(counts_field, "get counted the characters it took wrong", before);
    if (take.length > velmorick::field_capacity) {
      require(raised(error, velmorick::data_error, bad_integer),
              "a field over 255 characters is not rejected", before);
      return 0;
    }
    const judgement judged = judge(field);
    if (judged.value) {
      require(value == judged.value, "a plain field does not read as its value", before);
    } else if (judged.plain) {
      require(raised(error, velmorick::data_error, bad_integer),
              "a plain field without a value is not rejected", before);
    } else {
      require(raised(error, velmorick::data_error, bad_integer) ||
                  raised(error, velmorick::data_error, stops_early),
              "a field that is not of the plain form is not a data_error", before);
    }
    if (error) return 0;
    before = rest;
  }
}
