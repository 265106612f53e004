/*
 * Turns the text of Markdown and manual pages into plain lists of lines, cells, spans and reports
 * that can be compared. Apart from read_file, the functions work on text already in memory and
 * carry nothing over from one call to the next. A section is usually cut out first, by
 * markdown_section or man_section, and a second function then picks the blocks, table rows or
 * tagged entries from it. Manual page lines stay in roff form until man_examples, man_reports or
 * man_values passes them to unescape, which throws on an escape it does not know.
 */
#include "page.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace velmorick::docs {

namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// The level of a Markdown heading line (the number of #), 0 for other lines.
std::size_t heading_level(std::string_view line) {
  std::size_t level = 0;
  while (level < line.size() && line[level] == '#') ++level;
  // The run of # must be followed by a blank: `## First` gives 2, while `#include` and a bare `##`
  // give 0.
  return level > 0 && level < line.size() && line[level] == ' ' ? level : 0;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The argument of a .B or .BR request, without the trailing punctuation that
// .BR sets in roman; empty for other lines.
std::string bold_text(std::string_view line) {
  std::string_view rest;
  if (starts_with(line, ".B ")) {
    rest = line.substr(3);
  } else if (starts_with(line, ".BR ")) {
    rest = line.substr(4);
    // .BR sets its arguments in bold and roman by turns, so only the first word counts: `.BR 42 ,`
    // gives `42`.
    rest = rest.substr(0, rest.find(' '));
  } else {
    return "";
  }
  std::string text = trimmed(rest);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// Takes the text before unescape, which would turn `\~` into a plain blank, no different from one
// between ordinary words. That is also why the location pattern allows a backslash before the
// hyphen.
bool has_message_form(const std::string& roff) {
  static const std::regex location(R"(^[a-z]\\?-[a-z]+:[0-9]+.*)");
  static const std::regex fault(R"(^EXCEPTION_[A-Z_]+$)");
  return std::regex_match(roff, location) || std::regex_match(roff, fault) ||
         roff.find("\\~") != std::string::npos;
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  // A newline at the end of the text adds no empty line, and empty text gives no lines; blank
  // lines in between are kept.
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string markdown_section(std::string_view page, std::string_view heading) {
  std::string section;
  std::size_t level = 0;
  bool in_fence = false;
  for (const auto& line : lines_of(page)) {
    // The fence is tracked before headings are looked for, so a # line inside a block neither
    // opens nor ends the section.
    if (starts_with(line, "```")) in_fence = !in_fence;
    const std::size_t l = in_fence ? 0 : heading_level(line);
    if (level > 0 && l > 0 && l <= level) break;
    if (level > 0) section += line + "\n";
    // Comes after the append above, so the heading line itself stays out of the section.
    if (level == 0 && l > 0 && starts_with(trimmed(std::string_view(line).substr(l)), heading)) level = l;
  }
  return section;
}

std::vector<std::vector<std::string>> fenced_blocks(std::string_view text) {
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (const auto& line : lines_of(text)) {
    if (starts_with(line, "```")) {
      if (!inside) blocks.emplace_back();
      inside = !inside;
    } else if (inside) {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

std::vector<std::vector<std::string>> table_rows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  bool seen_table = false;
  std::size_t row = 0;
  for (const auto& line : lines_of(text)) {
    if (!starts_with(line, "|")) {
      if (seen_table) break;
      continue;
    }
    seen_table = true;
    if (row++ < 2) continue;  // the header and the separator
    std::vector<std::string> cells;
    std::string_view rest = std::string_view(line).substr(1);
    // A | inside backticks is part of the cell.
    std::string cell;
    bool in_code = false;
    for (const char c : rest) {
      if (c == '`') in_code = !in_code;
      if (c == '|' && !in_code) {
        // A cell is stored only when the bar that closes it is met: `| a | b |` gives `a` and `b`,
        // and text after a row's last bar is dropped.
        cells.push_back(trimmed(cell));
        cell.clear();
      } else {
        cell += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> code_spans(std::string_view cell) {
  std::vector<std::string> spans;
  for (auto open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open + 1)) {
    const auto close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    spans.emplace_back(cell.substr(open + 1, close - open - 1));
    // Continues from the closing backtick, so that it is not taken for the opening one of the next
    // span.
    open = close;
  }
  return spans;
}

std::vector<named_report> reports_in(std::string_view cell) {
  std::vector<named_report> reports;
  // Carried from span to span: `raised N : a-b:1` sets N, and a later `a-c:2`, whose colon has no
  // blanks around it, is reported under N too. Spans before the first name are skipped.
  std::string name;
  for (std::string span : code_spans(cell)) {
    if (starts_with(span, "raised ")) span = span.substr(7);
    const auto separator = span.find(" : ");
    if (separator != std::string::npos) {
      name = span.substr(0, separator);
      reports.push_back({name, span.substr(separator + 3)});
    } else if (!name.empty()) {
      reports.push_back({name, span});
    }
  }
  return reports;
}

std::vector<std::string> man_section(std::string_view page, std::string_view name) {
  std::vector<std::string> section;
  bool inside = false;
  for (const auto& line : lines_of(page)) {
    if (starts_with(line, ".SH ")) {
      if (inside) break;
      std::string title = trimmed(std::string_view(line).substr(4));
      if (title.size() >= 2 && title.front() == '"') title = title.substr(1, title.size() - 2);
      // The title must match as a whole, unlike the prefix match of markdown_section.
      inside = title == name;
    } else if (inside) {
      section.push_back(line);
    }
  }
  return section;
}

std::string unescape(std::string_view roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
      continue;
    }
    const char next = roff[++i];
    if (next == '-' || next == '\\') {
      text += next == '-' ? '-' : '\\';
    } else if (next == 'e') {
      text += '\\';
    } else if (next == '~') {
      text += ' ';
    } else if (next == '&' || next == '%') {  // nothing shown: a zero-width mark, no hyphenation
    } else if (next == '(' && roff.substr(i + 1, 2) == "aq") {
      text += '\'';
      // The index stands on `(`; two steps bring it to `q`, and the loop's increment moves past
      // that.
      i += 2;
    } else {
      throw std::runtime_error("an escape the check does not know: \\" + std::string(1, next));
    }
  }
  return text;
}

std::vector<std::vector<std::string>> man_examples(const std::vector<std::string>& section) {
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (const auto& line : section) {
    if (line == ".EX") {
      blocks.emplace_back();
      inside = true;
    } else if (line == ".EE") {
      inside = false;
    } else if (inside) {
      blocks.back().push_back(unescape(line));
    }
  }
  return blocks;
}

std::vector<named_report> man_reports(const std::vector<std::string>& section) {
  std::vector<named_report> reports;
  std::string name;
  bool tag_next = false;
  for (const auto& line : section) {
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (line == ".PP") name.clear();
    const std::string bold = bold_text(line);
    if (tag_next) {
      // A tag line that is not bold leaves the name empty, so the lines of its body give no
      // reports.
      name = unescape(bold);
      tag_next = false;
    } else if (!name.empty() && !bold.empty() && has_message_form(bold)) {
      reports.push_back({name, unescape(bold)});
    }
  }
  return reports;
}

std::vector<man_value> man_values(const std::vector<std::string>& section) {
  static const std::regex stated(R"(^(is|are) (-?[0-9]+)[.,;]?$)");
  std::vector<man_value> values;
  std::vector<std::string> pending;
  for (const auto& line : section) {
    const std::string bold = bold_text(line);
    std::smatch m;
    // Unescaped so that `\-` can match the minus sign of the pattern, and kept in a variable
    // because m refers into this string when m[2] is read.
    const std::string text = unescape(line);
    if (!bold.empty()) {
      pending.push_back(unescape(bold));
    } else if (line == "and" || line == "or") {
    } else if (std::regex_match(text, m, stated) && !pending.empty()) {
      for (const auto& example : pending) values.push_back({example, m[2]});
      pending.clear();
    } else {
      pending.clear();
    }
  }
  return values;
}

}  // namespace velmorick::docs
