// The pages against the built program: the README's session, the user
// guide's integer table and report table, the manual page's examples and its
// list of reports; then what every page names against the tree (links,
// paths, make targets, fenced blocks, figures, architectures). Each check
// also runs on a doctored copy of a page, which it must fail.

#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "checks.h"
#include "facts.h"
#include "page.h"
#include "sourced.h"

namespace velmorick::docs {
namespace {

// The members are filled in declaration order, the real program first and then the probe. Both
// paths are macros that the build has to define.
const programs built{VELMORICK_PROGRAM, VELMORICK_PROBE};

// The name is relative to the root of the source tree. Every call reads the file again and returns
// its own string, so a test can alter the text without touching what another test sees.
std::string page(const char* name) { return read_file(std::string(VELMORICK_SOURCE_DIR) + "/" + name); }

// One indented line for each problem, for the message of a failed expectation; an empty list gives
// an empty string.
std::string listed(const problems& found) {
  std::string all;
  for (const auto& p : found) all += "  " + p + "\n";
  return all;
}

// One check bound to the page it reads. The checks run twice over: on the page as it stands in
// page_agrees, and on altered copies in doctored_page.
struct page_check {
  // Serves as the test's name, as the key that doctored rows look up, and as an entry of
  // check_names. GoogleTest wants it unique and made of letters, digits and underscores.
  const char* name;
  const char* page;
  // Receives the text and not the path, which is what lets a test pass an altered copy. Any other
  // page a check compares with is read from the tree inside its lambda, so only one side of a
  // comparison is altered at a time.
  std::function<problems(const std::string&)> run;
};

// A check that compares two pages can have a row for each of them: report_list_problems is listed
// once with the manual page as the text under test and once with the user guide, so that doctored
// rows can alter either.
const page_check page_checks[] = {
    {"readme_session", "README.md", [](const std::string& t) { return session_problems(t, built); }},
    {"guide_integer_table", "doc/using.md",
     [](const std::string& t) { return integer_table_problems(t, built); }},
    {"guide_report_table", "doc/using.md",
     [](const std::string& t) { return report_table_problems(t, built); }},
    {"manual_integers", "doc/velmorick.1",
     [](const std::string& t) { return manual_integer_problems(t, built); }},
    {"manual_integers_in_the_guide", "doc/velmorick.1",
     [](const std::string& t) { return manual_integers_in_the_guide_problems(t, page("doc/using.md")); }},
    {"manual_examples", "doc/velmorick.1",
     [](const std::string& t) { return manual_example_problems(t, built); }},
    {"manual_reports", "doc/velmorick.1",
     [](const std::string& t) {
       // The manual page is the text under test here, so it fills the second parameter; the guide
       // and the failure page come from the tree.
       return report_list_problems(page("doc/using.md"), t, page("doc/failure.md"));
     }},
    {"guide_reports_in_the_manual", "doc/using.md",
     [](const std::string& t) {
       // Here the guide is under test and fills the first parameter. All three parameters are
       // strings, so the compiler would not notice two pages swapped.
       return report_list_problems(t, page("doc/velmorick.1"), page("doc/failure.md"));
     }},
    {"readme_statuses", "README.md",
     [](const std::string& t) { return status_problems("README.md", t, built); }},
    {"guide_statuses", "doc/using.md",
     [](const std::string& t) { return status_problems("doc/using.md", t, built); }},
    {"questions_statuses", "doc/faq.md",
     [](const std::string& t) { return status_problems("doc/faq.md", t, built); }},
    {"manual_statuses", "doc/velmorick.1",
     [](const std::string& t) { return status_problems("doc/velmorick.1", t, built); }},
    {"rpm_description", "packaging/rpm/velmorick.spec",
     [](const std::string& t) { return rpm_description_problems(t, page("debian/control")); }},
    {"readme_description", "README.md",
     [](const std::string& t) { return readme_description_problems(t, page("debian/control")); }},
    {"zip_readme_statuses", "packaging/windows/README.txt.in",
     [](const std::string& t) { return status_problems("packaging/windows/README.txt.in", t, built); }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// page_check. Without it a failure would show the bytes of the structure in place of the check's
// name.
void PrintTo(const page_check& c, std::ostream* os) { *os << c.name; }

class page_agrees : public ::testing::TestWithParam<page_check> {};

TEST_P(page_agrees, with_the_program) {
  // The page is read when the test runs, not when the table is built, and the whole list of
  // problems is kept so that one failure shows every disagreement the check returned.
  const problems found = GetParam().run(page(GetParam().page));
  EXPECT_TRUE(found.empty()) << GetParam().page << " disagrees:\n" << listed(found);
}

// The generator replaces the default index by the row's name, giving
// docs/page_agrees.with_the_program/readme_session, which can be picked out with a filter.
INSTANTIATE_TEST_SUITE_P(docs, page_agrees, ::testing::ValuesIn(page_checks),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy of a page with every `from` made `to`, which its check must fail.
struct doctored {
  const char* name;
  // Must equal the name of a row of page_checks, which also supplies the page; check_named throws
  // if there is none.
  const char* check;
  // Searched for as plain text, not as a pattern, and has to match the page's source exactly, line
  // feeds and roff escapes included.
  const char* from;
  // May be empty, which removes the text, as the report_dropped row does.
  const char* to;
};

// Each row makes a small change that its check has to notice, such as a wrong value, a dropped
// entry or an added one. The rows quote the pages, so rewording a quoted passage means changing
// its row too; until then the test stops with "the page no longer holds". For the manual page the
// quotes are roff source: "\\-2" in this table is \-2 in the page.
const doctored doctored_pages[] = {
    {"session_list_line", "readme_session", "          3          5          9\n",
     "          3          9          5\n"},
    {"session_typed_value", "readme_session", "16#3#", "16#4#"},
    {"session_status", "readme_session", "$ echo $?\n0\n", "$ echo $?\n1\n"},
    {"session_text_dropped", "readme_session", "this Program ended normally\n$ echo", "$ echo"},
    {"integer_value", "guide_integer_table", "| 5, 0, 12 |", "| 5, 0, 13 |"},
    {"integer_example", "guide_integer_table", "`2#101#`", "`2#102#`"},
    {"integer_example_without_value", "guide_integer_table", "`8:17:` |", "`8:17:`, `8:7:` |"},
    {"report_message", "guide_report_table", "a-textio:409", "a-textio:410"},
    {"report_name", "guide_report_table", "DEVICE_ERROR : a-textio:778", "DATA_ERROR : a-textio:778"},
    {"report_dropped", "guide_reports_in_the_manual", " / `a-tigeau:101`", ""},
    {"manual_integer_value", "manual_integers", ".B 2#101#\nis 5,", ".B 2#101#\nis 6,"},
    {"manual_integer_example", "manual_integers", ".B 16#f_f#\nare 255,", ".B 16#f_g#\nare 255,"},
    {"manual_integer_not_in_the_guide", "manual_integers_in_the_guide", ".B 8:17:\nis 15,",
     ".B 8:21:\nis 17,"},
    {"guide_integer_not_in_the_manual", "manual_integers_in_the_guide", ".BR 0012 .", ".BR 012 ."},
    {"manual_list_line", "manual_examples", "\\-2          0          3", "\\-2          1          3"},
    {"manual_status", "manual_examples", "$ echo $?\n1\n", "$ echo $?\n0\n"},
    {"manual_same_output", "manual_examples", "16#9# 2#11#", "16#9# 2#10#"},
    {"manual_report", "manual_examples", "a\\-tiinio:89 instantiated", "a\\-tiinio:98 instantiated"},
    {"manual_diagnostic", "manual_reports", ".B a\\-tigeau:101", ".B a\\-tigeau:102"},
    {"manual_diagnostic_dropped", "manual_reports", ".B heap\\~exhausted", ".B heap"},
    {"guide_failed_status", "guide_statuses", "- 1: anything", "- 2: anything"},
    {"guide_complete_status", "guide_statuses", "- 0: all seven", "- 1: all seven"},
    {"guide_status_in_prose", "guide_statuses", "the status is still 1", "the status is still 2"},
    {"manual_complete_status", "manual_statuses", "ends with status 0.", "ends with status 1."},
    {"manual_failed_status", "manual_statuses", ".B 1\nanything", ".B 2\nanything"},
    {"zip_readme_status_added", "zip_readme_statuses", "and the exit\n  statuses",
     "and the exit\n  status 2"},
    {"rpm_summary", "rpm_description", "Summary:        Keeps seven", "Summary:        Keeps eight"},
    {"rpm_description_word", "rpm_description", "keeps them in a singly", "keeps them in a doubly"},
    {"readme_first_sentence", "readme_description", "ends with a closing line.", "ends with a last line."},
    {"questions_status_added", "questions_statuses", "the exit status tells",
     "the exit status (status 2 after a failed run) tells"},
};

void PrintTo(const doctored& d, std::ostream* os) { *os << d.name; }

// A view of the name: a std::string made from a doctored row's name would be
// a temporary beside the reference returned, which GCC 13 and later warn of.
const page_check& check_named(std::string_view name) {
  for (const auto& c : page_checks) {
    // One side is a string_view, so this compares characters; two const char* would compare
    // addresses. The reference returned stays valid because page_checks lives as long as the
    // program.
    if (c.name == name) return c;
  }
  // A misspelt check name in a row ends its test with this error and does not pass unnoticed.
  throw std::runtime_error("no check " + std::string(name));
}

class doctored_page : public ::testing::TestWithParam<doctored> {};

// Finds the row's check, alters a private copy of that check's page and expects at least one
// problem. That the unaltered page gives none is left to page_agrees, so the two suites together
// show that the edit is what the check noticed.
TEST_P(doctored_page, fails_its_check) {
  const doctored& d = GetParam();
  const page_check& check = check_named(d.check);
  std::string text = page(check.page);
  std::size_t replaced = 0;
  // The search goes on after the inserted text, so a replacement that contains the original is not
  // replaced again without end. With an empty replacement it goes on at the same position, where
  // the text after the removed piece now stands.
  for (auto at = text.find(d.from); at != std::string::npos; at = text.find(d.from, at + std::strlen(d.to))) {
    text.replace(at, std::strlen(d.from), d.to);
    ++replaced;
  }
  // Comes before the check because an unaltered page would fail the next expectation without
  // saying why; this message names the passage that is gone.
  ASSERT_GT(replaced, 0U) << "the page no longer holds \"" << d.from << "\"";
  EXPECT_FALSE(check.run(text).empty());
}

INSTANTIATE_TEST_SUITE_P(docs, doctored_page, ::testing::ValuesIn(doctored_pages),
                         [](const auto& info) { return std::string(info.param.name); });

// What every page names, against the tree.
std::set<std::string> check_names() {
  // These names go into the tree through read_tree. The block_run_by_nothing row depends on them:
  // a fenced block marked as run by readme_sessions has to be a problem, since no check has that
  // name.
  std::set<std::string> names;
  for (const auto& c : page_checks) names.insert(c.name);
  return names;
}

const tree& the_tree() {
  // Read on the first call and then shared by every test of the process. Waiting for a test body
  // also means that page_checks, which check_names walks, has been initialised by then.
  static const tree t = read_tree(VELMORICK_SOURCE_DIR, check_names());
  return t;
}

const sources& the_sources() {
  // Kept apart from the tree and read on first use, so a run limited to checks that need only the
  // tree never reads the sources.
  static const sources s = read_sources(VELMORICK_SOURCE_DIR);
  return s;
}

// The pages a check reads: the Markdown pages, those with figures, or every
// page a user gets.
enum class page_set { markdown, figures, users };

// Unlike a page_check, one row covers a whole set of pages, so the check is told which page it has
// been given.
struct fact_check {
  const char* name;
  page_set pages;
  // A plain function pointer: functions with this signature are stored directly, and the others
  // are wrapped in lambdas, which must have no captures to convert. The page's name travels beside
  // its text, so an altered copy is still judged as the page it came from.
  problems (*run)(const std::string& page, const std::string& text, const tree& t);
};

// The rows differ in what they compare with: some use the tree passed to them, others fetch
// the_sources() and ignore the tree, and line_lengths needs only the text.
const fact_check fact_checks[] = {
    {"links", page_set::markdown, link_problems},
    {"paths", page_set::markdown, path_problems},
    {"make_targets", page_set::markdown, make_target_problems},
    {"fenced_blocks", page_set::markdown, fence_problems},
    {"figures", page_set::figures,
     [](const std::string& page, const std::string& text, const tree& t) {
       // CMakeLists.txt is examined as it stands, while the other pages pass through readable_text
       // first. The figure_in_a_cmake_comment row relies on the comments of the build file still
       // being there.
       return figure_problems(page, page == "CMakeLists.txt" ? text : readable_text(page, text), t);
     }},
    {"versions", page_set::users,
     [](const std::string& page, const std::string& text, const tree&) {
       // The tree is left unnamed because this check and the next four compare with the sources
       // instead.
       return version_problems(page, text, the_sources());
     }},
    {"signals", page_set::users,
     [](const std::string& page, const std::string& text, const tree&) {
       return signal_problems(page, text, the_sources());
     }},
    {"limits", page_set::users,
     [](const std::string& page, const std::string& text, const tree&) {
       // It is not enough that a number occurs somewhere in the sources: one of the doctored rows
       // puts 200 where the guide says 255, and that has to be a problem.
       return sourced_fact_problems(page, text, the_sources());
     }},
    {"measured", page_set::users,
     [](const std::string& page, const std::string& text, const tree&) {
       return measured_problems(page, text, the_sources());
     }},
    {"bare_paths", page_set::users,
     [](const std::string& page, const std::string& text, const tree&) {
       return bare_path_problems(page, text, the_sources());
     }},
    {"architectures", page_set::markdown, architecture_problems},
    {"toolchains", page_set::markdown,
     [](const std::string& page, const std::string& text, const tree& t) {
       // The row is given every Markdown page but has something to say about one of them; for the
       // rest it returns an empty list, which counts as agreement.
       return page == "doc/building.md" ? toolchain_problems(text, t) : problems{};
     }},
    // Debian's source check refuses a line of more than 512 characters.
    {"line_lengths", page_set::markdown,
     [](const std::string& page, const std::string& text, const tree&) {
       problems found;
       // Raised before each line is looked at, so the first line is reported as 1.
       std::size_t number = 0;
       for (const auto& line : lines_of(text)) {
         ++number;
         // A line of exactly 512 is accepted and one of 513 is reported, which is the length that
         // long_line has.
         if (line.size() > 512)
           found.push_back(page + ":" + std::to_string(number) + ": a line of " +
                           std::to_string(line.size()) + " characters, more than 512");
       }
       return found;
     }},
    {"check_order", page_set::markdown,
     [](const std::string& page, const std::string& text, const tree& t) {
       // Only doc/testing.md is compared with the tree's check order, so a doctored row for this
       // check would have to name that page.
       return page == "doc/testing.md" ? check_order_problems(text, t) : problems{};
     }},
};

void PrintTo(const fact_check& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> pages_of(const fact_check& c) {
  // There is no default, so compilers that warn about unhandled enumerators can point here when
  // page_set grows. The users case breaks out to the return below, which leaves no path without a
  // value.
  switch (c.pages) {
    case page_set::markdown:
      return markdown_pages(VELMORICK_SOURCE_DIR);
    case page_set::figures:
      return figure_pages(VELMORICK_SOURCE_DIR);
    case page_set::users:
      break;
  }
  return user_pages(VELMORICK_SOURCE_DIR);
}

class pages_hold : public ::testing::TestWithParam<fact_check> {};

// One test for each check, not for each page: the problems of all its pages are gathered first, so
// a single failure lists them together.
TEST_P(pages_hold, against_the_tree) {
  problems found;
  for (const auto& p : pages_of(GetParam())) {
    // The tree and the sources behind the check are shared, but the page's text is read anew for
    // every check.
    const auto more = GetParam().run(p, page(p.c_str()), the_tree());
    found.insert(found.end(), more.begin(), more.end());
  }
  EXPECT_TRUE(found.empty()) << listed(found);
}

INSTANTIATE_TEST_SUITE_P(docs, pages_hold, ::testing::ValuesIn(fact_checks),
                         [](const auto& info) { return std::string(info.param.name); });

// A page with its first `from` made `to`, which the check must fail.
struct doctored_fact {
  const char* name;
  const char* check;
  // Needed here, unlike in doctored, because a fact check covers many pages. The test runs the
  // check on this page without asking pages_of, so it has to be a page the check looks at: a
  // toolchains row naming any page but doc/building.md could never fail.
  const char* page;
  // Only the first occurrence is replaced, so it should be long enough to pick out the intended
  // place.
  const char* from;
  const char* to;
};

// Starts with the heading it replaces, so the page keeps its structure and gains one line of 513
// characters, one over the limit. It must be defined above doctored_facts, which stores its
// c_str(): objects of one file are initialised from top to bottom, and the pointer holds only
// while this string exists unchanged.
const std::string long_line = "## The architectures\n\n" + std::string(513, 'x');

// Where a page has to match a list exactly, there are rows for both directions: for the README's
// architectures, leaving out mips64el and adding armhf must each be a problem, and the toolchains
// have a missing and an added row as well. Some replacements repeat the original and add to it,
// for example a figure in brackets after "a complete run"; that is harmless because the text is
// replaced once.
const doctored_fact doctored_facts[] = {
    {"link_to_a_missing_page", "links", "README.md", "(doc/testing.md)", "(doc/testng.md)"},
    {"link_to_a_missing_anchor", "links", "doc/building.md", "packaging.md#hardened",
     "packaging.md#hardening"},
    {"link_to_a_missing_anchor_of_its_own_page", "links", "doc/faq.md", "](#", "](#no-such-heading-"},
    {"path_missing", "paths", "doc/testing.md", "`tests/e2e/cases.cpp`", "`tests/e2e/case.cpp`"},
    {"path_with_a_placeholder_missing", "paths", "doc/ports.md", "`src/platform/linux/machine_<machine>.cpp`",
     "`src/platform/linux/machines_<machine>.cpp`"},
    {"make_target_missing", "make_targets", "doc/testing.md", "`make check-docs`", "`make check-doc`"},
    {"make_target_in_a_block_missing", "make_targets", "README.md", "make check   #", "make checks   #"},
    {"make_target_of_a_table_missing", "make_targets", "doc/testing.md", "| `check-fuzz` |",
     "| `check-fuzzing` |"},
    {"block_unmarked", "fenced_blocks", "README.md", "<!-- not run:", "<!-- unmarked:"},
    {"block_run_by_nothing", "fenced_blocks", "README.md", "<!-- run by: readme_session -->",
     "<!-- run by: readme_sessions -->"},
    {"block_not_run_without_a_reason", "fenced_blocks", "doc/testing.md",
     "<!-- not run: they need the whole Release build, which make check-release makes -->",
     "<!-- not run:  -->"},
    {"figure_typed_by_hand", "figures", "doc/packaging.md", "a complete run",
     "a complete run (72,340 instructions)"},
    {"figure_in_the_manual_page", "figures", "doc/velmorick.1", "of 77 characters", "of 777 characters"},
    {"figure_in_a_lintian_override", "figures", "packaging/debian/lintian-overrides.static",
     "complete run costs about", "complete run of some 55,000 instructions costs about"},
    {"figure_in_a_cmake_comment", "figures", "CMakeLists.txt",
     "# Link-time optimisation in the Release build and",
     "# Link-time optimisation in the Release build (1,400 instructions) and"},
    {"figure_in_the_zips_readme", "figures", "packaging/windows/README.txt.in", "it needs no other file",
     "it needs no other file (5,613 KiB)"},
    {"line_too_long", "line_lengths", "doc/ports.md", "## The architectures", long_line.c_str()},
    {"figure_in_a_packaging_script_comment", "figures", "packaging/linux-archive", "names sorted",
     "names sorted (2,049 of them)"},
    {"version_in_a_file_name", "versions", "README.md", "`velmorick-1.0.0-win64.zip`",
     "`velmorick-1.0.1-win64.zip`"},
    {"signal_renamed", "signals", "doc/failure.md", "SIGILL, SIGTRAP)", "SIGILL, SIGTRAPS)"},
    {"signal_renamed_beside_its_status", "signals", "doc/using.md", "(SIGINT,", "(SIGTERM,"},
    {"signal_renamed_in_the_manual_page", "signals", "doc/velmorick.1", "(SIGINT, SIGHUP)",
     "(SIGQUIT, SIGHUP)"},
    {"status_of_a_death_changed", "signals", "doc/failure.md", "(status 139, 135,", "(status 139, 137,"},
    {"limit_changed_to_a_number_of_the_sources", "limits", "doc/using.md", "at most 255 characters",
     "at most 200 characters"},
    {"limit_changed_in_the_manual_page", "limits", "doc/velmorick.1", "most 255 characters",
     "most 256 characters"},
    {"message_limit_changed", "limits", "doc/failure.md", "at most 200 characters", "at most 255 characters"},
    {"count_changed_in_the_zips_readme", "limits", "packaging/windows/README.txt.in",
     "asks for seven integers", "asks for six integers"},
    {"count_of_fuzz_targets_changed", "limits", "doc/testing.md", "the three fuzz targets",
     "the four fuzz targets"},
    {"count_of_lines_changed", "limits", "doc/windows.md", "writes its 30 lines", "writes its 31 lines"},
    {"duration_of_a_limit_changed", "limits", "doc/testing.md", "60 s each", "90 s each"},
    {"size_in_bytes_changed", "limits", "doc/testing.md", "the 4096-byte read", "the 8192-byte read"},
    {"size_in_kib_changed", "limits", "doc/failure.md", "the 64 KiB alternate stack",
     "the 32 KiB alternate stack"},
    {"size_no_source_defines", "limits", "doc/failure.md", "about 2 KiB of stack", "about 3 KiB of stack"},
    {"length_no_source_defines", "limits", "README.md", "11-character fields", "12-character fields"},
    {"measured_duration_changed", "measured", "doc/testing.md", "37 minutes, every leg",
     "38 minutes, every leg"},
    {"measured_seconds_changed", "measured", "doc/ports.md", "41 seconds", "42 seconds"},
    {"measured_count_changed", "measured", "doc/testing.md", "435 packages", "436 packages"},
    {"measured_size_changed", "measured", "doc/testing.md", "3.5 GiB", "3.6 GiB"},
    {"measured_figure_in_a_users_page", "measured", "README.md", "how long it takes",
     "how long it takes (about 29 minutes)"},
    {"path_without_backticks_missing", "bare_paths", "packaging/rpm/rpmlint.toml",
     "tests/release/check_release_files.sh", "tests/release/check_rpm.sh"},
    {"path_without_backticks_in_a_page_missing", "bare_paths", "doc/faq.md",
     "[testing.md](testing.md#fuzzing-static-analysis-and-coverage)",
     "[testing.md](testing.md#fuzzing-static-analysis-and-coverage) (see doc/testng.md)"},
    {"release_toolchain_missing", "toolchains", "doc/building.md", "alone (`gcc-12`, and", "alone (and"},
    {"release_toolchain_added", "toolchains", "doc/building.md", "alone (`gcc-12`, and",
     "alone (`gcc-12`, `clang-19`, and"},
    {"architectures_listed", "architectures", "doc/failure.md", "The unit tests of the rows whose",
     "The unit tests of i386, mipsel and s390x, the rows whose"},
    {"architectures_listed_across_lines", "architectures", "doc/packaging.md",
     "of the programs linked static,", "of `armhf`,\n  `ppc64el` or `s390x`, the programs linked static,"},
    {"architectures_tabled", "architectures", "doc/ports.md",
     "| `machine` | the files of its processor (below) |",
     "| `machine` | the files of its processor (below) |\n"
     "| `amd64` | a |\n| `armel` | b |\n| `riscv64` | c |"},
    {"architectures_listed_after_the_readmes_rpm_sentence", "architectures", "README.md",
     "which no RPM distribution ships", "which no RPM distribution ships (nor i386, mipsel or s390x)"},
    {"readme_rpm_less_architecture_dropped", "architectures", "README.md", "armel, mips64el and mipsel,",
     "armel and mipsel,"},
    {"readme_rpm_less_architecture_added", "architectures", "README.md", "armel, mips64el and mipsel,",
     "armel, armhf, mips64el and mipsel,"},
    {"readme_rpm_sentence_dropped", "architectures", "README.md", "which no RPM distribution ships",
     "which have none"},
};

void PrintTo(const doctored_fact& d, std::ostream* os) { *os << d.name; }

class doctored_fact_page : public ::testing::TestWithParam<doctored_fact> {};

// Looks up the check, shows that the page passes, makes one replacement and runs the same check
// again on the altered text. Each step asserts what the next one needs.
TEST_P(doctored_fact_page, fails_its_check) {
  const doctored_fact& d = GetParam();
  const fact_check* check = nullptr;
  for (const auto& c : fact_checks) {
    // Converted to std::string so that the characters are compared and not the addresses of two
    // literals.
    if (std::string(c.name) == d.check) check = &c;
  }
  // Stops the test before the pointer is used; a row with an unknown check name would otherwise
  // dereference null.
  ASSERT_NE(check, nullptr) << "no check " << d.check;
  std::string text = page(d.page);
  // Without this, a page that already had a problem would satisfy the last expectation even if the
  // check missed the edit.
  ASSERT_TRUE(check->run(d.page, text, the_tree()).empty()) << "the page fails already";
  const auto at = text.find(d.from);
  // Has to stop the test, since std::string::replace throws when it is given npos as its position.
  ASSERT_NE(at, std::string::npos) << d.page << " no longer holds \"" << d.from << "\"";
  text.replace(at, std::strlen(d.from), d.to);
  EXPECT_FALSE(check->run(d.page, text, the_tree()).empty());
}

INSTANTIATE_TEST_SUITE_P(docs, doctored_fact_page, ::testing::ValuesIn(doctored_facts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(check_order, is_the_makefiles) {
  // Filled by hand with the one member this check is tested on, so the result does not depend on
  // the real tree.
  tree t;
  t.check_order = {"packages", "check-release", "check-docs"};
  const std::string in_order =
      "| Target | What |\n|---|---|\n| `packages` | a |\n| `check-release` | b |\n"
      "| `check-docs` | c |\n";
  EXPECT_TRUE(check_order_problems(in_order, t).empty());
  // The same three targets with the last two exchanged: a complete table still fails if its order
  // differs.
  const std::string swapped =
      "| Target | What |\n|---|---|\n| `packages` | a |\n| `check-docs` | c |\n| `check-release` | b |\n";
  EXPECT_FALSE(check_order_problems(swapped, t).empty());
  // A table that stops after the first target is a problem too, although the part it shows is in
  // order.
  EXPECT_FALSE(check_order_problems("| Target | What |\n|---|---|\n| `packages` | a |\n", t).empty());
}

TEST(figures_in, are_numbers_of_three_digits_or_more_outside_words_dates_and_versions) {
  // Digits are counted across the decimal point: 1.14 has three and is kept, while 45 and 7.2 have
  // two and are not. A thousands comma is dropped, so 72,339 becomes 72339, but 12,5 is no such
  // group and yields nothing. Units and signs fall away, as in 1.14x and -2147483648. Digits
  // inside words, based numbers, underscored numbers and numbers with a leading zero like 0755 are
  // skipped, whereas the 1194 after a colon counts.
  const auto figures = figures_in(
      "72,339 instructions, 1.14x, 0.007s and 560 kB; 6.08 a byte; 45 and 7.2; "
      "s390x x86_64 SHA256SUMS 16#80000000# 1_000 0755 -2147483648 velmorick 1.0.0 on 2026-12-17 01:17 "
      "a-textio:1194, 12,5 and 100 or 200.");
  const std::vector<std::string> expected = {"72339",      "1.14", "0.007", "560", "6.08",
                                             "2147483648", "1194", "100",   "200"};
  // Comparing whole vectors also fixes the order, which is that of the text, and rules out extra
  // figures.
  EXPECT_EQ(figures, expected);
}

}  // namespace
}  // namespace velmorick::docs
