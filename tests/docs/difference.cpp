/*
 * Turns a mismatch between two texts into one problem line by comparing them line by line up to
 * the first that differs.
 */
#include "difference.h"

#include "page.h"

namespace velmorick::docs {

std::string shown(const std::string& text) {
  std::string one_line;
  for (const char c : text) one_line += c == '\n' ? std::string("\\n") : std::string(1, c);
  return one_line;
}

std::string first_difference(const std::string& page, const std::string& program) {
  if (page == program) return "";
  const auto a = lines_of(page);
  const auto b = lines_of(program);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // When one text is the beginning of the other, the index is past the end of the shorter, which
  // is shown as nothing more.
  const std::string on_page = i < a.size() ? "\"" + a[i] + "\"" : "nothing more";
  const std::string from_program = i < b.size() ? "\"" + b[i] + "\"" : "nothing more";
  return "line " + std::to_string(i + 1) + ": the page shows " + on_page + ", the program gives " +
         from_program;
}

}  // namespace velmorick::docs
