// The pages against the built program: the README's session, integer table
// and report table, the manual page's examples and its list of reports.
// Each check also runs on a doctored copy of its page, which it must fail.

#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "checks.h"
#include "page.h"

namespace velmorick::docs {
namespace {

const programs built{VELMORICK_PROGRAM, VELMORICK_PROBE};

std::string page(const char* name) { return read_file(std::string(VELMORICK_SOURCE_DIR) + "/" + name); }

std::string listed(const problems& found) {
  std::string all;
  for (const auto& p : found) all += "  " + p + "\n";
  return all;
}

struct page_check {
  const char* name;
  const char* page;
  std::function<problems(const std::string&)> run;
};

const page_check page_checks[] = {
    {"readme_session", "README.md", [](const std::string& t) { return session_problems(t, built); }},
    {"readme_integer_table", "README.md",
     [](const std::string& t) { return integer_table_problems(t, built); }},
    {"readme_report_table", "README.md",
     [](const std::string& t) { return report_table_problems(t, built); }},
    {"manual_examples", "doc/velmorick.1",
     [](const std::string& t) { return manual_example_problems(t, built); }},
    {"manual_reports", "doc/velmorick.1",
     [](const std::string& t) { return report_list_problems(page("README.md"), t, page("doc/failure.md")); }},
    {"readme_reports_in_the_manual", "README.md",
     [](const std::string& t) {
       return report_list_problems(t, page("doc/velmorick.1"), page("doc/failure.md"));
     }},
};

void PrintTo(const page_check& c, std::ostream* os) { *os << c.name; }

class page_agrees : public ::testing::TestWithParam<page_check> {};

TEST_P(page_agrees, with_the_program) {
  const problems found = GetParam().run(page(GetParam().page));
  EXPECT_TRUE(found.empty()) << GetParam().page << " disagrees:\n" << listed(found);
}

INSTANTIATE_TEST_SUITE_P(docs, page_agrees, ::testing::ValuesIn(page_checks),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy of a page with every `from` made `to`, which its check must fail.
struct doctored {
  const char* name;
  const char* check;
  const char* from;
  const char* to;
};

const doctored doctored_pages[] = {
    {"session_list_line", "readme_session", "          3          5          9\n",
     "          3          9          5\n"},
    {"session_typed_value", "readme_session", "16#3#", "16#4#"},
    {"session_status", "readme_session", "$ echo $?\n0\n", "$ echo $?\n1\n"},
    {"session_text_dropped", "readme_session", "this Program ended normally\n$ echo", "$ echo"},
    {"integer_value", "readme_integer_table", "| 5, 0, 12 |", "| 5, 0, 13 |"},
    {"integer_example", "readme_integer_table", "`2#101#`", "`2#102#`"},
    {"integer_example_without_value", "readme_integer_table", "`8:17:` |", "`8:17:`, `8:7:` |"},
    {"report_message", "readme_report_table", "a-textio:409", "a-textio:410"},
    {"report_name", "readme_report_table", "DEVICE_ERROR : a-textio:778", "DATA_ERROR : a-textio:778"},
    {"report_dropped", "readme_reports_in_the_manual", " / `a-tigeau:101`", ""},
    {"manual_list_line", "manual_examples", "\\-2          0          3", "\\-2          1          3"},
    {"manual_status", "manual_examples", "$ echo $?\n1\n", "$ echo $?\n0\n"},
    {"manual_same_output", "manual_examples", "16#9# 2#11#", "16#9# 2#10#"},
    {"manual_report", "manual_examples", "a\\-tiinio:89 instantiated", "a\\-tiinio:98 instantiated"},
    {"manual_diagnostic", "manual_reports", ".B a\\-tigeau:471", ".B a\\-tigeau:472"},
    {"manual_diagnostic_dropped", "manual_reports", ".B heap\\~exhausted", ".B heap"},
};

void PrintTo(const doctored& d, std::ostream* os) { *os << d.name; }

const page_check& check_named(const std::string& name) {
  for (const auto& c : page_checks) {
    if (c.name == name) return c;
  }
  throw std::runtime_error("no check " + name);
}

class doctored_page : public ::testing::TestWithParam<doctored> {};

TEST_P(doctored_page, fails_its_check) {
  const doctored& d = GetParam();
  const page_check& check = check_named(d.check);
  std::string text = page(check.page);
  std::size_t replaced = 0;
  for (auto at = text.find(d.from); at != std::string::npos; at = text.find(d.from, at + std::strlen(d.to))) {
    text.replace(at, std::strlen(d.from), d.to);
    ++replaced;
  }
  ASSERT_GT(replaced, 0U) << "the page no longer holds \"" << d.from << "\"";
  EXPECT_FALSE(check.run(text).empty());
}

INSTANTIATE_TEST_SUITE_P(docs, doctored_page, ::testing::ValuesIn(doctored_pages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmorick::docs
