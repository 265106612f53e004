#include "console/integer_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/stream.h"
#endif
#include "console/integer_loader.h"
#include "console/integer_scanner.h"
#include "console_fixture.h"
#include "failure/exception_data.h"

namespace velmorick::testing {
namespace {

constexpr const char* bad = "a-tiinio:89 instantiated at a-inteio:18";

struct outcome {
  std::optional<std::int32_t> value;
  std::string error;  // "NAME : message" when get raised
};

std::ostream& operator<<(std::ostream& os, const outcome& o) {
  if (o.value) return os << *o.value;
  return os << o.error;
}

bool operator==(const outcome& a, const outcome& b) { return a.value == b.value && a.error == b.error; }

outcome value(std::int32_t v) { return {v, {}}; }
outcome error(const exception_data& kind, const char* message) {
  return {std::nullopt, std::string(printed_name(&kind)) + " : " + message};
}

class reader : public console_fixture {
 protected:
  outcome read() {
    try {
      return value(get());
    } catch (const exception_occurrence& raised) {
      return {std::nullopt, std::string(printed_name(raised.id)) + " : " + std::string(raised.message())};
    }
  }
};

// The parts one after the other (appended, as GCC 12 warns wrongly about
// some chains of +).
std::string joined(std::initializer_list<std::string> parts) {
  std::string all;
  for (const auto& part : parts) all.append(part);
  return all;
}

struct reader_case {
  std::string input;
  outcome result;
  std::string left;
};

const reader_case cases[] = {
    {"42\n", value(42), "\n"},
    {"  -7\n", value(-7), "\n"},
    {"\t42\n", value(42), "\n"},
    {"+5\n", value(5), "\n"},
    {"0012\n", value(12), "\n"},
    {"-0\n", value(0), "\n"},
    {"1_000\n", value(1000), "\n"},
    {"0000000_00000000_7\n", value(7), "\n"},
    {"0000000_00000000__7\n", error(data_error, bad), "_7\n"},
    {"1__0\n", error(data_error, bad), "_0\n"},
    {"1_\n", error(data_error, bad), "\n"},
    {"_1\n", error(data_error, bad), "_1\n"},
    {"1_E2\n", error(data_error, bad), "\n"},
    {"16#FF#\n", value(255), "\n"},
    {"16#ff#\n", value(255), "\n"},
    {"16#F_F#\n", value(255), "\n"},
    {"2#101#\n", value(5), "\n"},
    {"8:17:\n", value(15), "\n"},
    {"16:FF#\n", error(data_error, bad), "#\n"},
    {"16#FF\n", error(data_error, bad), "\n"},
    {"12#\n", error(data_error, "a-tigeau:59"), "\n"},
    {"16##\n", error(data_error, "a-tigeau:59"), "\n"},
    {"16#_F#\n", error(data_error, "a-tigeau:59"), "_F#\n"},
    {"16::\n", error(data_error, "a-tigeau:59"), "\n"},
    {"2#102#\n", error(data_error, bad), "\n"},
    {"1#0#\n", error(data_error, bad), "\n"},
    {"17#0#\n", error(data_error, bad), "\n"},
    {"16#FF#E1\n", value(4080), "\n"},
    {"2#1#E3\n", value(8), "\n"},
    {"2E3\n", value(2000), "\n"},
    {"2e+3\n", value(2000), "\n"},
    {"1E9\n", value(1000000000), "\n"},
    {"1E10\n", error(data_error, bad), "\n"},
    {"3E9\n", error(data_error, bad), "\n"},
    {"0E99999999999\n", value(0), "\n"},
    {"1E-1\n", error(data_error, "a-tigeau:59"), "\n"},
    {"12E\n", error(data_error, "a-tigeau:59"), "\n"},
    {"1E+\n", error(data_error, "a-tigeau:59"), "\n"},
    // An exponent that is no exponent scales nothing: 300000000 stays in range.
    {"300000000E+\n", error(data_error, "a-tigeau:59"), "\n"},
    {"300000000E-1\n", error(data_error, "a-tigeau:59"), "\n"},
    {"1E2E3\n", value(100), "E3\n"},
    {"2147483647\n", value(2147483647), "\n"},
    {"2147483648\n", error(data_error, bad), "\n"},
    {"-2147483648\n", value(INT32_MIN), "\n"},
    {"-2147483649\n", error(data_error, bad), "\n"},
    {"4294967295\n", error(data_error, bad), "\n"},
    {"4294967296\n", error(data_error, bad), "\n"},
    {"-16#80000000#\n", value(INT32_MIN), "\n"},
    {"16#80000000#\n", error(data_error, bad), "\n"},
    {"16#7FFF_FFFF#\n", value(INT32_MAX), "\n"},
    {"16#1_0000_0000#\n", error(data_error, bad), "\n"},
    {"99999999999E-1\n", error(data_error, bad), "\n"},
    {"99999999999#1#\n", error(data_error, bad), "\n"},
    {"- 5\n", error(data_error, bad), " 5\n"},
    {"-\n", error(data_error, bad), "\n"},
    {"+\n", error(data_error, bad), "\n"},
    {"--5\n", error(data_error, bad), "-5\n"},
    {"abc\n", error(data_error, bad), "abc\n"},
    {"E5\n", error(data_error, bad), "E5\n"},
    {"12abc\n", value(12), "abc\n"},
    {"9999999?\n", value(9999999), "?\n"},  // eight bytes from '6' to '?' are not eight digits
    {"0x10\n", value(0), "x10\n"},
    {"3.5\n", value(3), ".5\n"},
    {"12 34\n", value(12), " 34\n"},
    {"12\r\n", value(12), "\r\n"},  // the fake does no text-mode translation
    {"\n\n  \t\n7\n", value(7), "\n"},
    {"", error(end_error, "a-textio:409"), ""},
    {"  \n\t\n", error(end_error, "a-textio:409"), ""},
    {"42", value(42), ""},
    {"\f42\n", error(data_error, bad), "\f42\n"},
    {"1E1_0\n", error(data_error, bad), "\n"},
    {"2#1#E1_\n", error(data_error, bad), "\n"},
    {"10#1#E+2\n", value(100), "\n"},
    {"16#e#E1\n", value(224), "\n"},
    {"16#E#E1\n", value(224), "\n"},
    {"8#8#\n", error(data_error, bad), "\n"},
    {"16#1G#\n", error(data_error, bad), "G#\n"},
    {"1E214748364\n", error(data_error, bad), "\n"},
    // Exponents whose digits would wrap a 32-bit count to 0 or 1.
    {"1E21474836480\n", error(data_error, bad), "\n"},
    {"1E4294967296\n", error(data_error, bad), "\n"},
    {"1E4294967297\n", error(data_error, bad), "\n"},
    {"1E0000000000000000001\n", value(10), "\n"},
    {"0#1#\n", error(data_error, bad), "\n"},
};

TEST_F(reader, reads_each_spelling_and_leaves_the_rest) {
  for (const auto& c : cases) {
    start(c.input);
    EXPECT_EQ(read(), c.result) << "input: " << ::testing::PrintToString(c.input);
    EXPECT_EQ(in.unread(), c.left) << "input: " << ::testing::PrintToString(c.input);
  }
}

TEST_F(reader, next_call_reads_what_the_field_left) {
  const struct {
    std::string input;
    outcome first;
    outcome second;
  } pairs[] = {
      {"12abc\n", value(12), error(data_error, bad)},
      {"0x10\n", value(0), error(data_error, bad)},
      {"3.5\n", value(3), error(data_error, bad)},
      {"12 34\n", value(12), value(34)},
      {"42", value(42), error(end_error, "a-textio:409")},
      {"5\t3\n", value(5), value(3)},
      {"1E2E3\n", value(100), error(data_error, bad)},
      // The second field is shorter: what the first left past its end is
      // not read as part of it.
      {"16#F_F# 16#F_\n", value(255), error(data_error, bad)},
      {"12E5 12E\n", value(1200000), error(data_error, "a-tigeau:59")},
  };
  for (const auto& p : pairs) {
    start(p.input);
    EXPECT_EQ(read(), p.first) << p.input;
    EXPECT_EQ(read(), p.second) << p.input;
  }
}

TEST_F(reader, form_feed_is_a_page_break_only_in_a_regular_file) {
  start("\f42\n");
  in.regular_file = true;
  standard_input()->is_regular_file = true;
  EXPECT_EQ(read(), value(42));
  EXPECT_EQ(standard_input()->page, 2);
  EXPECT_EQ(standard_input()->line, 1);
}

TEST_F(reader, long_fields) {
  const struct {
    std::string input;
    outcome result;
  } fields[] = {
      {std::string(300, '1') + "\n", error(data_error, bad)},
      // Holding only the first 254 and the last character would read 2.
      {std::string(298, '0') + "42\n", error(data_error, bad)},
      {std::string(254, '0') + "7\n", value(7)},
      {std::string(256, '0') + "\n", error(data_error, bad)},
      {joined({"-", std::string(253, '0'), "9\n"}), value(-9)},
  };
  for (const auto& f : fields) {
    start(f.input);
    EXPECT_EQ(read(), f.result) << f.input.size() << " characters";
    EXPECT_EQ(in.unread(), "\n") << "every character of the field is taken";
    EXPECT_EQ(col(*standard_input()), static_cast<count>(f.input.size()));
  }
}

// 250 zeros, 1234, 2^32 - 249 zeros and a 5: one field of 2^32 + 6
// characters. A count that wrapped at 32 bits would take it for a field of
// 6 held whole, and read 12345 from the first 254 and the last. Without
// feeding 4 GiB: the loader goes on with the field as it stands when all
// but the last 12 characters are taken, and takes those itself.
TEST_F(reader, a_field_longer_than_4_gib_is_not_held_whole) {
  constexpr std::uint64_t taken_before = (std::uint64_t{1} << 32) - 6;
  field_buffer field;
  const std::string held = std::string(250, '0') + "12340";
  std::copy(held.begin(), held.end(), field.text);
  field.fill = field_capacity;
  field.loaded = taken_before;
  start(std::string(11, '0') + "5\n");
  EXPECT_EQ(load_integer(standard_input(), field), field_capacity);
  EXPECT_EQ(field.loaded, taken_before + 12);
  EXPECT_FALSE(held_whole(field));
  std::size_t ptr = 0;
  EXPECT_EQ(scan_integer(field.text, ptr, field.fill), 12345) << "what only the count stops";
  EXPECT_EQ(in.unread(), "\n");
}

// Found by the reader's fuzz target. Past the 255th character every one
// loaded overwrites the last place; a base mark that went there is then no
// longer what closes the based part, the character standing there is.
TEST_F(reader, a_mark_in_the_last_place_is_closed_by_what_stands_there) {
  const struct {
    std::size_t zeros;
    const char* rest;
    std::string left;
  } fields[] = {
      {285, "16#FF#\n", "#\n"},
      {285, "16#FFF\n", "\n"},   // the last F closes it
      {252, "16#FF#\n", "#\n"},  // the mark is the 255th character
      {251, "16#FF#\n", "\n"},   // the 254th stays
  };
  for (const auto& f : fields) {
    std::string input(f.zeros, '0');
    input += f.rest;
    start(input);
    EXPECT_EQ(read(), error(data_error, bad)) << input.size() << " characters";
    EXPECT_EQ(in.unread(), f.left) << input.size() << " characters";
  }
}

TEST_F(reader, counts_columns_and_lines_of_what_it_takes) {
  start("\n\n  123 x");
  EXPECT_EQ(read(), value(123));
  EXPECT_EQ(standard_input()->line, 3);
  EXPECT_EQ(col(*standard_input()), 6);  // two blanks and three digits taken
}

#ifndef _WIN32
// The processor time this thread has used, which the load of the machine
// does not inflate.
double thread_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + (static_cast<double>(t.tv_nsec) * 1e-9);
}

// Zero scaled by the largest exponent is zero at once: a scaling that
// multiplied it out would take seconds a call.
TEST_F(reader, a_zero_with_the_largest_exponent_is_answered_at_once) {
  const char text[] = "0E2147483639";
  std::size_t ptr = 0;
  const double before = thread_seconds();
  EXPECT_EQ(scan_integer(text, ptr, sizeof text - 1), 0);
  EXPECT_LT(thread_seconds() - before, 0.1) << "a microsecond is what it takes";
  EXPECT_EQ(ptr, sizeof text - 1);
}
#endif

#ifndef _WIN32  // the Windows back end has tests of its own
// The Linux back end hands the reader whole runs of ready bytes; over a
// pipe or a file it must read exactly as over the fake, block boundaries
// included.
class reader_over_a_pipe : public reader {
 protected:
  struct run {
    outcome result;
    std::string left;
    count col;
    count line;
    count page;
  };

  run over_fake(const std::string& input, bool regular_file) {
    start(input);
    in.regular_file = regular_file;
    standard_input()->is_regular_file = regular_file;
    const outcome result = read();
    return {result, in.unread(), col(*standard_input()), standard_input()->line, standard_input()->page};
  }

  // A pipe holding the input, or a regular file.
  static int source(const std::string& input, bool regular_file) {
    int fds[2] = {-1, -1};
    if (regular_file) {
      std::FILE* file = std::tmpfile();
      if (file == nullptr) return -1;
      fds[0] = ::dup(::fileno(file));
      fds[1] = ::dup(::fileno(file));
      std::fclose(file);
    } else if (::pipe(fds) != 0) {
      return -1;
    }
    // Every input here fits in a pipe at once.
    const bool whole = ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(fds[1]);
    if (!whole || (regular_file && ::lseek(fds[0], 0, SEEK_SET) < 0)) {
      ::close(fds[0]);
      return -1;
    }
    return fds[0];
  }

  run over_linux(const std::string& input, bool regular_file) {
    const int fd = source(input, regular_file);
    if (fd < 0) return {};
    linux_stream stream(fd);
    start("");
    init_standard_streams({&stream, &out, &err});
    const outcome result = read();
    std::string left;
    for (int c = stream.getc(); c >= 0; c = stream.getc()) left += static_cast<char>(c);
    ::close(fd);
    return {result, left, col(*standard_input()), standard_input()->line, standard_input()->page};
  }

  // The Linux back end over the raw bytes, the fake over them as text mode
  // delivers them (raw and delivered differ only by CR LF pairs).
  void expect_the_same(const std::string& input, bool regular_file = false, const std::string& raw = {}) {
    const run fake = over_fake(input, regular_file);
    const run linux_run = over_linux(raw.empty() ? input : raw, regular_file);
    const std::string shown =
        ::testing::PrintToString(input.size() > 60 ? input.substr(input.size() - 60) : input);
    const auto where = [&] { return std::to_string(input.size()) + " bytes ending " + shown; };
    EXPECT_EQ(linux_run.result, fake.result) << where();
    EXPECT_EQ(linux_run.left, fake.left) << where();
    EXPECT_EQ(linux_run.col, fake.col) << where();
    EXPECT_EQ(linux_run.line, fake.line) << where();
    EXPECT_EQ(linux_run.page, fake.page) << where();
  }
};

TEST_F(reader_over_a_pipe, reads_as_over_the_fake) {
  for (const auto& c : cases) {
    // The fake does no text-mode translation.
    if (c.input.find('\r') == std::string::npos) expect_the_same(c.input);
  }
  // Page breaks count only in a regular file.
  for (const std::string input : {"\f42\n", "\n\f \t\n\f\f7\n", " \f\n", "1\f"}) {
    expect_the_same(input, true);
    expect_the_same(input, false);
  }
}

TEST_F(reader_over_a_pipe, fields_across_block_boundaries_and_longer_than_the_buffer) {
  const std::string fields[] = {
      "1_000_000\n",
      "1__0\n",
      "16#F_F#E1\n",
      "-12345 6\n",
      "2#1_0_1#\n",
      "00000000000000000007\n",
      "1_\n",
      // The word after the first digit of a block: a ';' there is no digit.
      "16;1234567\n",
  };
  // The reader's block holds 4096 bytes: each field is tried at every
  // position around the first boundary.
  for (const auto& field : fields) {
    for (std::size_t before = 4096 - field.size() - 1; before <= 4097; ++before) {
      expect_the_same(joined({std::string(before, ' '), field}));
    }
  }
  expect_the_same(joined({std::string(10000, '0'), "7\n"}));
  expect_the_same(joined({std::string(4095, '0'), "_", std::string(5000, '1'), "\n"}));
  expect_the_same(joined({std::string(254, '0'), "7\n"}));
  expect_the_same(joined({std::string(5000, '\n'), "  \t", std::string(5000, ' '), "-3\n"}));
  expect_the_same(joined({std::string(4095, '\n'), "\f\f7\n"}), true);
  expect_the_same(joined({std::string(255, '0'), "7\n"}));
}

// Every byte value at every place of the word after the first eight
// digits, and a word of one byte value: the reader takes eight digits at a
// time only where all eight are digits. What follows the word tells a base
// mark taken as a digit from one that opens a based part.
TEST_F(reader_over_a_pipe, eight_digits_at_a_time_only_where_all_eight_are_digits) {
  for (int byte = 0; byte < 256; ++byte) {
    const char b = static_cast<char>(byte);
    std::vector<std::string> words(8, std::string(8, '1'));
    for (std::size_t at = 0; at < 8; ++at) words[at][at] = b;
    words.emplace_back(8, b);
    for (const auto& word : words) {
      for (const char* after : {"9\n", "F:\n", "F#\n"}) expect_the_same(joined({"00000016", word, after}));
    }
  }
}

// The same for the empty lines the reader passes over eight at a time,
// after the first, which the read that brings the block hands out alone.
TEST_F(reader_over_a_pipe, eight_line_feeds_at_a_time_only_where_all_eight_are) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\r') continue;  // before an LF, the back end's text mode drops it
    for (std::size_t at = 0; at < 8; ++at) {
      std::string word(8, '\n');
      word[at] = static_cast<char>(byte);
      expect_the_same(joined({"\n", word, "5\n"}));
    }
  }
}

// A socket pair, so that each read returns exactly one of the chunks.
int socket_with(const std::vector<std::string>& chunks) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return -1;
  for (const auto& chunk : chunks) {
    if (::send(fds[1], chunk.data(), chunk.size(), 0) != static_cast<ssize_t>(chunk.size())) return -1;
  }
  ::close(fds[1]);
  return fds[0];
}

// A read shorter than the one before leaves that one's bytes behind it in
// the back end's buffer: the reader takes only what the read brought. Each
// call in turn, until one raises, as over the fake.
TEST_F(reader_over_a_pipe, a_short_read_after_a_longer_one) {
  // The strings are built in place: GCC 12's link-time optimiser takes
  // operator+ on a temporary for an overread.
  std::vector<std::vector<std::string>> scripts = {
      {"0000000000000005\n", "00000001", "\n7\n"},
      {std::string("5").append(16, '\n'), "6\n", "7\n"},
  };
  // Every length of the short read, so that it ends at each place of a
  // word: digits, or empty lines, with more of them behind it.
  for (std::size_t n = 1; n <= 17; ++n) {
    scripts.push_back({std::string(32, '0').append("5\n"), std::string(n - 1, '0').append("1"), "\n7\n"});
    scripts.push_back({std::string("5").append(32, '\n'), std::string(n, '\n'), "6\n7\n"});
  }
  for (const auto& chunks : scripts) {
    std::string input;
    for (const auto& chunk : chunks) input += chunk;
    start(input);
    std::vector<outcome> expected;
    do expected.push_back(read());
    while (expected.back().value && expected.size() < 8);

    const int fd = socket_with(chunks);
    ASSERT_GE(fd, 0);
    linux_stream stream(fd);
    start("");
    init_standard_streams({&stream, &out, &err});
    std::vector<outcome> got;
    do got.push_back(read());
    while (got.back().value && got.size() < 8);
    ::close(fd);
    EXPECT_EQ(got, expected) << ::testing::PrintToString(chunks);
  }
}

// The back end translates a block as it arrives: a CR at the end of one is
// held until the next shows whether an LF follows it.
TEST_F(reader_over_a_pipe, a_cr_lf_pair_across_a_block_boundary) {
  for (std::size_t before = 4090; before <= 4097; ++before) {
    const std::string blanks(before, ' ');
    expect_the_same(joined({blanks, "12\n34\n"}), false, joined({blanks, "12\r\n34\r\n"}));
    expect_the_same(joined({blanks, "12\r34\n"}), false, joined({blanks, "12\r34\r\n"}));
    expect_the_same(joined({blanks, "\n\n7\n"}), false, joined({blanks, "\r\n\r\n7\r\n"}));
  }
}

#endif

TEST_F(reader, failed_reads_are_device_errors_by_phase) {
  start("  12\n");
  in.fail_read_at = 1;
  EXPECT_EQ(read(), error(device_error, "a-textio:778"));
  start("  12\n");
  in.fail_read_at = 3;
  EXPECT_EQ(read(), error(device_error, "a-tigeau:101"));
  start("12\n");
  in.refuse_unread = true;
  EXPECT_EQ(read(), error(device_error, "a-tigeau:471"));
}

// get checks its stream as put does: no stream, or one that only writes,
// is refused before anything is read.
TEST_F(reader, a_stream_that_cannot_be_read_is_refused) {
  start("12\n");
  const auto get_from = [](text_stream* file) -> std::string {
    try {
      return std::to_string(get(file));
    } catch (const exception_occurrence& raised) {
      return std::string(printed_name(raised.id)) + " : " + std::string(raised.message());
    }
  };
  EXPECT_EQ(get_from(nullptr), "QEL.IO_EXCEPTIONS.STATUS_ERROR : s-fileio:187");
  EXPECT_EQ(get_from(standard_output()), "QEL.IO_EXCEPTIONS.MODE_ERROR : s-fileio:189");
  EXPECT_EQ(in.unread(), "12\n");
  EXPECT_EQ(get_from(standard_input()), "12");
}

}  // namespace
}  // namespace velmorick::testing
