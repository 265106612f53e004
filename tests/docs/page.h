#pragma once

// Reading the examples out of the pages themselves: the sections of a
// Markdown page by their headings, its fenced blocks and tables, and the
// sections, example blocks and bold words of a manual page.

#include <string>
#include <string_view>
#include <vector>

namespace velmorick::docs {

std::string read_file(const std::string& path);

std::vector<std::string> lines_of(std::string_view text);

// The text under the first Markdown heading (any level) that begins with
// the given words, up to the next heading of the same or a higher level;
// empty when there is no such heading.
std::string markdown_section(std::string_view page, std::string_view heading);

// The lines of each fenced block (```) of the text.
std::vector<std::vector<std::string>> fenced_blocks(std::string_view text);

// The body rows of the first table of the text, each as its trimmed cells;
// the header row and the separator row are left out.
std::vector<std::vector<std::string>> table_rows(std::string_view text);

// The texts between backticks.
std::vector<std::string> code_spans(std::string_view cell);

// A report as a page names it: the error's printed name and its message.
struct named_report {
  std::string name;
  std::string message;
  friend bool operator<(const named_report& a, const named_report& b) {
    return a.name != b.name ? a.name < b.name : a.message < b.message;
  }
  friend bool operator==(const named_report& a, const named_report& b) = default;
};

// The reports of a table cell: `raised NAME : MESSAGE` (or `NAME : MESSAGE`),
// and after it `/`-separated spans of further messages of the same name.
std::vector<named_report> reports_in(std::string_view cell);

// The lines of a manual page from `.SH name` up to the next `.SH`.
std::vector<std::string> man_section(std::string_view page, std::string_view name);

// The text as the manual page shows it: its escapes (\-, \(aq, \e, \~, \&, \%)
// made the characters they stand for.
std::string unescape(std::string_view roff);

// The lines of each .EX/.EE block, unescaped.
std::vector<std::vector<std::string>> man_examples(const std::vector<std::string>& section);

// The reports of a DIAGNOSTICS section: each .TP entry's bold tag is an
// error's name, and the messages of its body are the bold words that have
// a message's form: a source location ("a-textio:409"), a fault's name
// ("EXCEPTION_..."), or words bound by unbreakable spaces ("heap\~exhausted").
std::vector<named_report> man_reports(const std::vector<std::string>& section);

// The examples of a manual page's section that say what they read as: bold
// examples followed by a line "is N" or "are N" (the bold lines between
// them joined by "and" or "or"); any other line ends a run of examples.
struct man_value {
  std::string example;
  std::string value;
};
std::vector<man_value> man_values(const std::vector<std::string>& section);

}  // namespace velmorick::docs
