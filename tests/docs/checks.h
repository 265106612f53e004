#pragma once

// The checks of the pages against the built program. Each takes a page's
// text (so that a test can hand it a doctored copy) and returns what
// disagrees, one line each; nothing when the page and the program agree.

#include <string>
#include <vector>

namespace velmorick::docs {

using problems = std::vector<std::string>;

// The programs the examples run.
struct programs {
  std::string program;  // the built program
  std::string probe;    // the same entry routine over a heap that fails on request
};

// The README's session block, under "A session": `$ velmorick`, then what a
// terminal shows (the program's output with the typed lines between), then
// `$ echo $?` and the exit status. Each time the program waits for input,
// the block's next line is what was typed.
problems session_problems(const std::string& readme, const programs& p);

// The user guide's (doc/using.md) table under "Accepted integers": each example, alone on the
// first line of input, is read whole as the value beside it.
problems integer_table_problems(const std::string& readme, const programs& p);

// The manual page's INTEGER SYNTAX: each example said to be a value ("is
// N", "are N"), alone on the first line of input, is read whole as it.
problems manual_integer_problems(const std::string& manual, const programs& p);

// The manual page's INTEGER SYNTAX and the user guide's table show the same
// examples: each the manual says is a value is in the table with that value,
// and each of the table is written in the manual's section.
problems manual_integers_in_the_guide_problems(const std::string& manual, const std::string& guide);

// The user guide's table under "Exit status and reports": every report it lists
// is given by a run that provokes it, and every such run's report is listed.
problems report_table_problems(const std::string& readme, const programs& p);

// The manual page's EXAMPLES, run in a shell with the program first on the
// PATH: what each shows after its command is what the command writes
// (standard output and standard error as a terminal shows them), and
// `$ echo $?` shows its exit status.
problems manual_example_problems(const std::string& manual, const programs& p);

// The manual page's DIAGNOSTICS list the reports of the user guide's table and
// of the fault table of doc/failure.md, and no others.
problems report_list_problems(const std::string& guide, const std::string& manual,
                              const std::string& failure_page);

// The exit statuses a user's page states (README, the user guide, the
// questions, the manual page, the zip's README): that of a complete run,
// named as one, and that of a failed run, against what the program gives.
problems status_problems(const std::string& page, const std::string& text, const programs& p);

// The package's description, said once in debian/control: the RPM recipe's
// Summary (but for its capital) and %description are the same; the README's
// first sentence is the description's.
problems rpm_description_problems(const std::string& recipe, const std::string& control);
problems readme_description_problems(const std::string& readme, const std::string& control);

}  // namespace velmorick::docs
