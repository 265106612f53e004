// The user guide's two tables, run against the program: the integers it
// accepts and the reports it gives; and the manual page's integers, against
// the program and the guide's table.

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "checks.h"
#include "difference.h"
#include "expected_output.h"
#include "golden.h"
#include "page.h"
#include "report.h"
#include "run_program.h"

namespace velmorick::docs {

namespace {

using e2e::input_kind;
using e2e::output_kind;
using e2e::run_options;

// An empty text gives no parts, not one empty part, so an empty cell counts as no values.
// Otherwise n separators give n + 1 parts, some of them possibly empty: "5, 16" split at ", "
// gives "5" and "16". The separator must not be empty, or the search would stay at the same place.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t from = 0;
  for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(text.substr(from));
  return parts;
}

// Accepts a decimal number that fills the whole text and fits 32 bits; on failure value is left as
// it was.
bool parse_value(const std::string& text, std::int32_t& value) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure here.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // In order: out of range for long long, no digits at all, something after the number, and
  // outside 32 bits. 2147483647 passes and 2147483648 does not.
  if (errno != 0 || end == text.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// One example of the integer table: read whole at the first prompt, the
// input then ends at the second.
void check_integer(const std::string& example, std::int32_t value, const programs& p, problems& found) {
  run_options o;
  o.input = example + "\n";
  const auto r = e2e::run_program(p.program, o);
  // With one line of input the second read meets the end, so a run that took the whole example
  // ends with this report and status 1. The report thus shows that nothing of the example was left
  // over.
  const std::string err = testing::report("QEL.IO_EXCEPTIONS.END_ERROR", "a-textio:409");
  if (r.out != e2e::expected_output({value}) || r.err != err || r.status != 1)
    found.push_back("integer table: `" + example + "` is not read whole as " + std::to_string(value) + ": " +
                    first_difference(e2e::expected_output({value}), r.out) + " " + shown(r.err));
}

// A run that provokes a report, and the standard output it leaves.
struct provoked {
  // What the run has to write to standard error, and also the key by which report_table_problems
  // finds it in the guide's table.
  named_report report;
  // How the run is provoked, in words for the messages.
  const char* how;
  run_options run;
  // True for a run that needs the probe program instead of the program itself.
  bool probe = false;
  std::string out;
};

// Sets the input alone; the other options keep the defaults of run_options.
run_options with_input(std::string input) {
  run_options o;
  o.input = std::move(input);
  return o;
}

// The input holds the seven values of a complete run, so a failure comes from the output or the
// heap and not from the input. Callers that want no file-size limit leave it at -1.
run_options complete_input_to(output_kind out, long file_size_limit = -1) {
  run_options o = with_input("5\n3\n9\n3\n-2\n7\n0\n");
  o.out = out;
  o.file_size_limit = file_size_limit;
  return o;
}

std::vector<provoked> provoking_runs() {
  const std::string golden = ::golden_run;
  // With no values this is the output up to and including the first prompt, which is what most of
  // the runs below leave behind.
  const std::string first_prompt = e2e::expected_output({});
  run_options directory = with_input("");
  directory.in = input_kind::directory;
  // No line feed follows the digits, so the number is still open when the connection is reset.
  run_options reset = with_input("12");
  reset.in = input_kind::reset_socket;
  run_options heap = complete_input_to(output_kind::pipe);
  // The probe reads this variable, so the row that uses these options has to set probe to true.
  heap.env = {"VELMORICK_PROBE_FAIL_CELL=1"};
  // The introduction and the first prompt fit; the empty line after it does not.
  const auto before_empty_line = static_cast<long>(first_prompt.size());
  // One byte short of the complete output, so that just the final line feed fails to be written.
  const auto all_but_the_last = static_cast<long>(golden.size() - 1);
  // The rows follow the field order of provoked, and the last field is what was written before the
  // failure. Two limits differ by one byte and give different reports: at the prompt's full size
  // the next empty line fails, and one byte less makes the prompt's own line fail. Two rows may
  // share a report, as those of s-fileio:1083 do, since the table is compared by report and not by
  // row.
  return {
      {{"QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tiinio:89 instantiated at a-inteio:18"},
       "x",
       with_input("x\n"),
       false,
       first_prompt},
      {{"QEL.IO_EXCEPTIONS.DATA_ERROR", "a-tigeau:59"}, "12#", with_input("12#\n"), false, first_prompt},
      {{"QEL.IO_EXCEPTIONS.END_ERROR", "a-textio:409"}, "empty input", with_input(""), false, first_prompt},
      {{"QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:778"},
       "a directory as input",
       directory,
       false,
       first_prompt},
      {{"QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-tigeau:101"},
       "a socket reset after 12",
       reset,
       false,
       first_prompt},
      {{"QEL.IO_EXCEPTIONS.DEVICE_ERROR", "s-fileio:1083"},
       "output to /dev/full",
       complete_input_to(output_kind::dev_full),
       false,
       ""},
      {{"QEL.IO_EXCEPTIONS.DEVICE_ERROR", "a-textio:1194"},
       "a file-size limit before the first empty line",
       complete_input_to(output_kind::file, before_empty_line),
       false,
       golden.substr(0, first_prompt.size())},
      {{"QEL.IO_EXCEPTIONS.DEVICE_ERROR", "s-fileio:1083"},
       "a file-size limit before the line feed of the first prompt, which goes out with its line",
       complete_input_to(output_kind::file, before_empty_line - 1),
       false,
       golden.substr(0, first_prompt.size() - 1)},
      {{"PROGRAM_ERROR", "a-textio:1194"},
       "a file-size limit before the final line feed",
       complete_input_to(output_kind::file, all_but_the_last),
       false,
       golden.substr(0, golden.size() - 1)},
      {{"STORAGE_ERROR", "heap exhausted"}, "no first cell", heap, true, first_prompt},
  };
}

std::string line_of(const named_report& r) { return "`raised " + r.name + " : " + r.message + "`"; }

}  // namespace

// Runs the program once for each example of the table and compares the value it reads with the one
// in the row.
problems integer_table_problems(const std::string& readme, const programs& p) {
  const auto rows = table_rows(markdown_section(readme, "Accepted integers"));
  // A missing table is itself a problem; otherwise a renamed heading would leave nothing to check
  // and the result would look good.
  if (rows.empty()) return {"the user guide: no table under the heading \"Accepted integers\""};
  problems found;
  for (const auto& row : rows) {
    // Has to come before the second and third cells are read below.
    if (row.size() < 3) {
      found.push_back("integer table: a row of fewer than three cells");
      continue;
    }
    const auto examples = code_spans(row[1]);
    const auto values = split(row[2], ", ");
    // Examples and values are paired by position, so with unequal numbers no pair can be relied
    // on; the row is reported and none of it is run.
    if (examples.empty() || examples.size() != values.size()) {
      found.push_back("integer table, " + row[0] + ": " + std::to_string(examples.size()) + " examples, " +
                      std::to_string(values.size()) + " values");
      continue;
    }
    for (std::size_t i = 0; i < examples.size(); ++i) {
      std::int32_t value = 0;
      if (!parse_value(values[i], value)) {
        found.push_back("integer table, " + row[0] + ": \"" + values[i] + "\" is not a 32-bit value");
        continue;
      }
      check_integer(examples[i], value, p, found);
    }
  }
  return found;
}

// The same test for the manual page, whose examples come already paired with their values.
problems manual_integer_problems(const std::string& manual, const programs& p) {
  const auto values = man_values(man_section(manual, "INTEGER SYNTAX"));
  if (values.empty()) return {"manual page: no example with its value under INTEGER SYNTAX"};
  problems found;
  for (const auto& v : values) {
    std::int32_t value = 0;
    if (!parse_value(v.value, value)) {
      found.push_back("manual page, INTEGER SYNTAX: \"" + v.value + "\" is not a 32-bit value");
      continue;
    }
    check_integer(v.example, value, p, found);
  }
  return found;
}

// Compares the table and the runs in both directions, then runs each case whose report is listed
// and compares all it leaves.
problems report_table_problems(const std::string& readme, const programs& p) {
  const auto rows = table_rows(markdown_section(readme, "Exit status and reports"));
  if (rows.empty()) return {"the user guide: no table under the heading \"Exit status and reports\""};
  // A set, so a report that several rows mention is looked at once.
  std::set<named_report> listed;
  for (const auto& row : rows) {
    for (const auto& r : reports_in(row.size() > 1 ? row[1] : "")) listed.insert(r);
  }
  problems found;
  const auto runs = provoking_runs();
  // First direction: a report in the table that no run provokes cannot be confirmed, so it is a
  // problem.
  for (const auto& r : listed) {
    bool provoked_here = false;
    for (const auto& run : runs) provoked_here = provoked_here || run.report == r;
    if (!provoked_here) found.push_back("report table: " + line_of(r) + " is a report no run here gives");
  }
  for (const auto& run : runs) {
    // Second direction: a report the program can give but the guide leaves out. The run is then
    // skipped, so the gap gives one message.
    if (!listed.contains(run.report)) {
      found.push_back("report table: " + line_of(run.report) + " (" + run.how + ") is not listed");
      continue;
    }
    // Only the row that makes a cell's allocation fail uses the probe.
    const auto r = e2e::run_program(run.probe ? p.probe : p.program, run.run);
    const std::string err = testing::report(run.report.name, run.report.message);
    // Standard output, standard error and status have to match exactly, and term_signal has to be
    // 0: the program ends by itself with status 1 and is not killed by a signal.
    if (r.out != run.out || r.err != err || r.status != 1 || r.term_signal != 0)
      found.push_back("report table: " + std::string(run.how) + " gives " + shown(r.err) + " (status " +
                      std::to_string(r.status) + "), not " + line_of(run.report) + " " +
                      first_difference(run.out, r.out));
  }
  return found;
}

// Compares the two pages with each other, without running the program: the manual's pairs have to
// be in the guide, and the guide's examples have to be named in the manual.
problems manual_integers_in_the_guide_problems(const std::string& manual, const std::string& guide) {
  std::map<std::string, std::string> in_guide;  // each example of the table, and its value
  for (const auto& row : table_rows(markdown_section(guide, "Accepted integers"))) {
    // Short rows are passed over without a message here, since integer_table_problems reports
    // them.
    if (row.size() < 3) continue;
    const auto examples = code_spans(row[1]);
    const auto values = split(row[2], ", ");
    // Stops at the shorter of the two lists, because unequal numbers are reported by
    // integer_table_problems as well. If an example appears twice, its last value stays.
    for (std::size_t i = 0; i < examples.size() && i < values.size(); ++i) in_guide[examples[i]] = values[i];
  }
  if (in_guide.empty()) return {"the user guide: no example under the heading \"Accepted integers\""};
  const auto section = man_section(manual, "INTEGER SYNTAX");
  problems found;
  for (const auto& v : man_values(section)) {
    const auto it = in_guide.find(v.example);
    // Values are compared as text, so both pages have to write a value in the same way.
    if (it == in_guide.end() || it->second != v.value)
      found.push_back("manual page: " + v.example + " is " + v.value +
                      ", which the user guide's table does not say");
  }
  // The words of the section as the page shows them, without the punctuation after them.
  std::set<std::string> words;
  for (const auto& line : section) {
    for (auto word : split(unescape(line), " ")) {
      while (!word.empty() && std::string(",.;)").find(word.back()) != std::string::npos) word.pop_back();
      // Stored without the punctuation at its end, so "12," in a sentence counts as "12".
      words.insert(word);
    }
  }
  // The other direction asks only that the example stands somewhere in the section as a word of
  // its own; its value was compared above wherever the manual gives one.
  for (const auto& [example, value] : in_guide) {
    if (!words.contains(example)) found.push_back("manual page: no " + example + " under INTEGER SYNTAX");
  }
  return found;
}

}  // namespace velmorick::docs
