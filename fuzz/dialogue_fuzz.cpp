// The whole dialogue on arbitrary standard input, with a standard output that
// may fail at a chosen byte, run as the entry routine runs it up to the
// report, and checked against the structure that every run has.
//
// Layout of a fuzz input: bytes 0 and 1 (little-endian) choose where standard
// output fails: 0xFFFF never, any other value v at byte v mod (n + 1) of the
// n bytes that a run with a working output writes (byte n: no failure).
// Everything after them is standard input.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/integer_reader.h"
#include "console/text_stream.h"
#include "dialogue/cell.h"
#include "dialogue/velmorick.h"
#include "failure/exception_data.h"
#include "failure/raise.h"
#include "fake_stream.h"
#include "fuzz_report.h"
#include "run/finalization.h"

namespace velmorick {

namespace {
// The cells of one run; every run starts again at the first.
std::array<cell, 7> cells;
std::size_t cells_used = 0;
}  // namespace

cell* new_cell(std::int32_t value) {
  if (cells_used == cells.size()) raise_exception(&storage_error, "heap exhausted");
  cell& added = cells[cells_used++];
  added = cell{value};
  return &added;
}

}  // namespace velmorick

namespace {

using velmorick::count;
using velmorick::exception_occurrence;
using velmorick::testing::fake_stream;

constexpr std::size_t turns = 7;
constexpr std::size_t field_width = 11;
constexpr std::string_view introduction =
    "This program takes in 7 integers and organizes them in ascending order as it takes them. "
    "The prompts provide instructions.\n";
constexpr std::string_view prompt = "Enter the value you wish to add to the list. \n";
constexpr std::string_view header = "This is the List\n";
constexpr std::string_view closing = "this Program ended normally";

std::string fuzz_input;  // for the report of a finding

[[noreturn]] void finding(const char* what) {
  velmorick::fuzzing::report_finding("dialogue", what, "standard input", fuzz_input);
}

bool same_error(const std::optional<exception_occurrence>& a, const std::optional<exception_occurrence>& b) {
  if (!a || !b) return !a && !b;
  return a->id == b->id && a->message() == b->message();
}

exception_occurrence error(const velmorick::exception_data& kind, std::string_view message) {
  return velmorick::make_occurrence(&kind, message);
}

// The values that the reader gives, call after call, for this input, and
// the error that ends them before the seventh.
struct reading {
  std::vector<std::int32_t> values;
  std::optional<exception_occurrence> error;
};

reading read_values(const std::string& input) {
  fake_stream in(input);
  fake_stream out;
  fake_stream err;
  velmorick::init_standard_streams({&in, &out, &err});
  reading r;
  try {
    while (r.values.size() < turns) r.values.push_back(velmorick::get());
  } catch (const exception_occurrence& raised) {
    r.error = raised;
  }
  return r;
}

struct run {
  std::string written;
  std::vector<std::string> writes;
  std::size_t dialogue_writes = 0;  // the writes before the finalization
  count col_at_finalization = 0;    // standard output's column then
  bool completed = false;           // the dialogue returned
  std::optional<exception_occurrence> reported;
};

// As the entry routine runs the program, with what the last-chance handler
// does before its report, and without the report and the exit.
run run_program(const std::string& input, std::size_t fail_write_at) {
  fake_stream in(input);
  fake_stream out;
  fake_stream err;
  out.fail_write_at = fail_write_at;
  velmorick::init_standard_streams({&in, &out, &err});
  velmorick::cells_used = 0;
  run r;
  const auto finalization_begins = [&] {
    r.dialogue_writes = out.writes.size();
    r.col_at_finalization = velmorick::col(*velmorick::standard_output());
  };
  try {
    velmorick::velmorick(&velmorick::new_cell);
    r.completed = true;
    finalization_begins();
    velmorick::finalize_run();
  } catch (const exception_occurrence& unhandled) {
    r.reported = unhandled;
    if (!r.completed) finalization_begins();
    try {
      velmorick::finalize_run();
    } catch (const exception_occurrence& failed) {
      r.reported = failed;
    }
  }
  if (!err.writes.empty()) finding("something was written to standard error");
  r.written = out.written();
  r.writes = out.writes;
  return r;
}

// One field of a list line: the decimal image of a 32-bit value,
// right-aligned in 11 characters.
std::int32_t take_field(std::string_view& rest) {
  if (rest.size() < field_width) finding("a list line ends inside a field");
  const std::string_view field = rest.substr(0, field_width);
  rest.remove_prefix(field_width);
  std::size_t i = field.find_first_not_of(' ');
  if (i == std::string_view::npos) finding("a field holds only blanks");
  const bool negative = field[i] == '-';
  if (negative) ++i;
  const std::string_view digits = field.substr(i);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    finding("a field is not a right-aligned decimal image");
  }
  if (digits.size() > 1 && digits[0] == '0') finding("a field has a leading zero");
  if (negative && digits == "0") finding("a field shows -0");
  std::int64_t magnitude = 0;
  for (const char d : digits) magnitude = magnitude * 10 + (d - '0');
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) finding("a field is outside the 32-bit range");
  return static_cast<std::int32_t>(value);
}

void expect(std::string_view& rest, std::string_view text, const char* what) {
  if (!rest.starts_with(text)) finding(what);
  rest.remove_prefix(text.size());
}

// The output of a run whose standard output works, turn by turn.
void check_structure(const run& r, const reading& read) {
  std::string_view rest = r.written;
  expect(rest, introduction, "the output does not start with the introduction");
  std::vector<std::int32_t> so_far;
  for (std::size_t turn = 1; turn <= turns; ++turn) {
    if (turn > 1) expect(rest, "\n", "a list line is not ended before the next prompt");
    expect(rest, prompt, "a turn does not start with the prompt");
    if (turn > read.values.size()) break;  // this turn's read failed
    expect(rest, "\n", "the prompt is not followed by an empty line");
    expect(rest, header, "the empty line is not followed by the header");
    so_far.push_back(read.values[turn - 1]);
    std::vector<std::int32_t> line;
    while (line.size() < turn) line.push_back(take_field(rest));
    if (!std::is_sorted(line.begin(), line.end())) finding("a list line is not in ascending order");
    std::vector<std::int32_t> expected = so_far;
    std::sort(expected.begin(), expected.end());
    if (line != expected) finding("a list line does not hold exactly the values read so far");
  }
  if (read.values.size() == turns) {
    expect(rest, "\n", "the last list line is not ended before the closing line");
    expect(rest, closing, "seven values are not followed by the closing line");
    expect(rest, "\n", "the finalization does not end the closing line");
  }
  if (!rest.empty()) finding("the output goes on past where the run ends");

  if (r.completed != (read.values.size() == turns)) finding("the dialogue completes without seven values");
  if (!same_error(r.reported, read.error)) finding("the run does not end with the reader's error");
  const bool line_open = r.col_at_finalization != 1;
  if (r.writes.size() - r.dialogue_writes != (line_open ? 1U : 0U) || line_open != r.completed) {
    finding("the finalization writes a line feed other than exactly when the column is not 1");
  }
}

// The same run with standard output failing at byte fail_at of what the
// working run (whole) wrote.
void check_failing_output(const run& whole, const run& failing, std::size_t fail_at) {
  if (failing.written != whole.written.substr(0, fail_at)) {
    finding("a failing output did not receive exactly the bytes before the failure");
  }
  if (fail_at == whole.written.size()) {
    if (!same_error(failing.reported, whole.reported)) finding("an output that never fails changes the run");
    return;
  }
  // The write that meets the failure, and where it starts.
  std::size_t write = 0;
  std::size_t start = 0;
  while (start + whole.writes[write].size() <= fail_at) start += whole.writes[write++].size();
  if (write >= whole.dialogue_writes) {
    // The finalization's line feed.
    if (!failing.completed) finding("the dialogue stops although its output went out whole");
    if (!same_error(failing.reported, error(velmorick::program_error, "a-textio:1194"))) {
      finding("a failed final line feed is not PROGRAM_ERROR a-textio:1194");
    }
    return;
  }
  if (failing.completed) finding("the dialogue goes on after a failed write");
  // A lone line feed is new_line's character; every other write is a block.
  const bool char_write = whole.writes[write] == "\n";
  const std::size_t last_lf = start == 0 ? std::string::npos : whole.written.rfind('\n', start - 1);
  const std::size_t line_start = last_lf == std::string::npos ? 0 : last_lf + 1;
  const count col = static_cast<count>(start - line_start) + 1;
  if (failing.col_at_finalization != col) finding("a failed write moved the column");
  const exception_occurrence expected =
      col != 1 ? error(velmorick::program_error, "a-textio:1194")
               : error(velmorick::device_error, char_write ? "a-textio:1194" : "s-fileio:1083");
  if (!same_error(failing.reported, expected)) finding("a failed write does not end the run with its error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned choice = data[0] | (unsigned{data[1]} << 8);
  fuzz_input.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string& input = fuzz_input;

  const reading read = read_values(input);
  const run whole = run_program(input, fake_stream::never);
  check_structure(whole, read);
  if (choice == 0xFFFF) return 0;
  const std::size_t fail_at = choice % (whole.written.size() + 1);
  check_failing_output(whole, run_program(input, fail_at), fail_at);
  return 0;
}
