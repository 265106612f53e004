// The manual page's examples run in a shell, and its list of reports
// against the README's and the fault table's.

#include <set>
#include <string>

#include "checks.h"
#include "difference.h"
#include "page.h"
#include "run_program.h"

namespace velmorick::docs {

namespace {

// One command of the EXAMPLES and what the page shows of its output: the
// first lines, and, where a later block goes on "and so on", the last ones.
struct example {
  std::string command;
  std::vector<std::string> head;
  std::vector<std::string> tail;
  std::string status;  // what `$ echo $?` shows after it, if anything
};

std::vector<example> examples_of(const std::vector<std::vector<std::string>>& blocks) {
  std::vector<example> examples;
  for (const auto& block : blocks) {
    bool continued = !block.empty() && block.front().rfind("$ ", 0) != 0 && !examples.empty();
    for (std::size_t i = 0; i < block.size(); ++i) {
      const std::string& line = block[i];
      if (line == "$ echo $?" && !examples.empty()) {
        if (i + 1 < block.size()) examples.back().status = block[++i];
      } else if (line.rfind("$ ", 0) == 0) {
        examples.push_back({line.substr(2), {}, {}, ""});
        continued = false;
      } else if (!examples.empty()) {
        (continued ? examples.back().tail : examples.back().head).push_back(line);
      }
    }
  }
  return examples;
}

// Whether the page's lines show the program's, from line `from` on, each
// line either as it is or folded over several lines at blanks (as the page
// does with the 122-character introduction); `to` is where they end.
bool shows(const std::vector<std::string>& page, const std::vector<std::string>& program, std::size_t from,
           std::size_t& to) {
  std::size_t j = from;
  for (std::size_t i = 0; i < page.size(); ++i, ++j) {
    if (j >= program.size()) return false;
    std::string line = page[i];
    while (line != program[j] && line.size() < program[j].size() && i + 1 < page.size())
      line += " " + page[++i];
    if (line != program[j]) return false;
  }
  to = j;
  return true;
}

bool shows_output(const example& e, const std::string& output) {
  const auto lines = lines_of(output);
  std::size_t end = 0;
  if (!shows(e.head, lines, 0, end)) return false;
  if (e.tail.empty()) return end == lines.size();
  for (std::size_t from = end; from <= lines.size(); ++from) {
    if (shows(e.tail, lines, from, end) && end == lines.size()) return true;
  }
  return false;
}

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

problems manual_example_problems(const std::string& manual, const programs& p) {
  const auto examples = examples_of(man_examples(man_section(manual, "EXAMPLES")));
  if (examples.empty()) return {"manual page: no example under EXAMPLES"};
  problems found;
  std::string previous;
  for (const auto& e : examples) {
    // Standard error joins standard output, as on a terminal.
    e2e::run_options o;
    o.args = {"-c", "PATH=" + directory_of(p.program) + ":$PATH; { " + e.command + "\n} 2>&1"};
    const auto r = e2e::run_program("/bin/sh", o);
    const std::string where = "manual page example `" + e.command + "`: ";
    // A command shown without output gives the same output as the one before.
    const bool same = e.head.empty() && e.tail.empty();
    if (same ? r.out != previous : !shows_output(e, r.out))
      found.push_back(where + "the page does not show what it writes: " + shown(r.out));
    if (!e.status.empty() && std::to_string(r.status) != e.status)
      found.push_back(where + "exit status " + std::to_string(r.status) + ", the page shows " + e.status);
    previous = r.out;
  }
  return found;
}

problems report_list_problems(const std::string& guide, const std::string& manual,
                              const std::string& failure_page) {
  std::set<named_report> elsewhere;
  for (const auto& row : table_rows(markdown_section(guide, "Exit status and reports"))) {
    for (const auto& r : reports_in(row.size() > 1 ? row[1] : "")) elsewhere.insert(r);
  }
  for (const auto& row : table_rows(markdown_section(failure_page, "Processor faults on Linux"))) {
    for (const auto& r : reports_in(row.size() > 1 ? row[1] : "")) elsewhere.insert(r);
  }
  const auto listed = man_reports(man_section(manual, "DIAGNOSTICS"));
  const std::set<named_report> in_manual(listed.begin(), listed.end());
  problems found;
  if (in_manual.empty()) found.push_back("manual page: no report under DIAGNOSTICS");
  for (const auto& r : in_manual) {
    if (!elsewhere.contains(r))
      found.push_back("manual page lists " + r.name + " : " + r.message +
                      ", which neither the README's report table nor the fault table of doc/failure.md does");
  }
  for (const auto& r : elsewhere) {
    if (!in_manual.contains(r)) found.push_back("manual page does not list " + r.name + " : " + r.message);
  }
  return found;
}

}  // namespace velmorick::docs
