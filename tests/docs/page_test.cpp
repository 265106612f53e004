// Reading a page: sections by heading, blocks, tables, reports, roff.

#include <gtest/gtest.h>

#include "page.h"

namespace velmorick::docs {
namespace {

// The block holds a line that looks like a heading, and a table cell has a bar inside backticks;
// both would upset a reader that ignored the context.
const char* const markdown =
    "# Title\n"
    "## First\n"
    "one\n"
    "```\n"
    "## not a heading inside a block\n"
    "```\n"
    "### Deeper\n"
    "| Case | Report |\n"
    "|---|---|\n"
    "| a `x|y` | `raised N : a-b:1` / `a-c:2` |\n"
    "| b | `M : m` |\n"
    "\n"
    "## Second\n"
    "two\n";

// `### Deeper` is of a lower rank and stays inside First, while `## Second` ends it. A heading
// that does not exist gives empty text.
TEST(markdown_section, runs_to_the_next_heading_of_its_level) {
  const std::string first = markdown_section(markdown, "First");
  EXPECT_NE(first.find("### Deeper"), std::string::npos);
  EXPECT_EQ(first.find("two"), std::string::npos);
  EXPECT_EQ(markdown_section(markdown, "Second"), "two\n");
  EXPECT_EQ(markdown_section(markdown, "Third"), "");
}

TEST(fenced_blocks, hold_their_lines) {
  const auto blocks = fenced_blocks(markdown_section(markdown, "First"));
  ASSERT_EQ(blocks.size(), 1U);
  EXPECT_EQ(blocks[0], std::vector<std::string>{"## not a heading inside a block"});
}

TEST(table_rows, leave_out_the_header_and_keep_bars_in_code) {
  const auto rows = table_rows(markdown_section(markdown, "Deeper"));
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0][0], "a `x|y`");
  const std::vector<named_report> first = {{"N", "a-b:1"}, {"N", "a-c:2"}};
  EXPECT_EQ(reports_in(rows[0][1]), first);
  const std::vector<named_report> second = {{"M", "m"}};
  EXPECT_EQ(reports_in(rows[1][1]), second);
}

// Seen without the C++ escaping, the first input is `\(aq5\en\-2\(aq list.\~\&`: `\e` leaves a
// real backslash before the n, and the blank at the end comes from `\~`.
TEST(unescape, gives_the_characters_shown) {
  EXPECT_EQ(unescape("\\(aq5\\en\\-2\\(aq list.\\~\\&"), "'5\\n-2' list. ");
  EXPECT_EQ(unescape("\\%velmorick\\-1.0.0"), "velmorick-1.0.0");
  EXPECT_THROW(unescape("\\fB"), std::runtime_error);
}

TEST(man_reports, are_the_bold_messages_of_each_tag) {
  const std::vector<std::string> section = {
      "intro",
      ".TP",
      ".B QEL.X",
      ".B a\\-textio:409",
      "when",
      ".BR 12# ,",
      ".B heap\\~exhausted",
      ".TP",
      ".B PROGRAM_ERROR",
      ".BR EXCEPTION_SINGLE_STEP ,",
      ".B DATA_ERROR",
      ".PP",
      ".B a\\-textio:1",
  };
  // `12#` and `DATA_ERROR` are bold but have no message's form, so they are passed over. The last
  // `a\-textio:1` has the form, but `.PP` has already cleared the name.
  const std::vector<named_report> expected = {
      {"QEL.X", "a-textio:409"}, {"QEL.X", "heap exhausted"}, {"PROGRAM_ERROR", "EXCEPTION_SINGLE_STEP"}};
  EXPECT_EQ(man_reports(section), expected);
}

TEST(man_values, are_the_bold_examples_before_is_or_are) {
  const std::vector<std::string> section = {
      ".B 1_000",
      "is 1000.",
      ".B 16#FF#",
      "and",
      ".B 16#f_f#",
      "are 255,",
      ".B \\-16#80000000#",
      "is \\-2147483648.",
      ".B 12abc",
      "reads 12 and leaves",
      ".BR 42 ,",
      "digits",
      "is 7.",
  };
  // Four values from seven bold examples: `reads 12 and leaves` discards `12abc`, and `digits`
  // discards `42`, so `is 7.` finds nothing waiting. `and` keeps `16#FF#` waiting until `are 255,`
  // gives both spellings their value.
  const auto values = man_values(section);
  ASSERT_EQ(values.size(), 4U);
  EXPECT_EQ(values[0].example, "1_000");
  EXPECT_EQ(values[0].value, "1000");
  EXPECT_EQ(values[2].example, "16#f_f#");
  EXPECT_EQ(values[2].value, "255");
  EXPECT_EQ(values[3].example, "-16#80000000#");
  EXPECT_EQ(values[3].value, "-2147483648");
}

}  // namespace
}  // namespace velmorick::docs
