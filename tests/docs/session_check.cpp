// The README's session, typed line by line into the real program.

#include <string>

#include "checks.h"
#include "difference.h"
#include "page.h"
#include "run_program.h"

namespace velmorick::docs {

namespace {

// Takes lines from `from` up to but not including `to`, each with its newline, so a nonempty
// result ends in one.
std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += lines[i] + "\n";
  return text;
}

}  // namespace

problems session_problems(const std::string& readme, const programs& p) {
  const auto blocks = fenced_blocks(markdown_section(readme, "A session"));
  if (blocks.empty()) return {"README: no block under the heading \"A session\""};
  const std::vector<std::string>& lines = blocks.front();
  if (lines.empty() || lines.front() != "$ velmorick")
    return {"README session: its first line is not `$ velmorick`"};
  std::size_t end = 1;
  while (end < lines.size() && lines[end] != "$ echo $?") ++end;
  // Exactly one line has to follow `$ echo $?`, and lines.back() is that status below. Without the
  // command, end equals lines.size() and this fails too.
  if (end + 2 != lines.size()) return {"README session: it does not end with `$ echo $?` and the status"};
  const std::string expected = joined(lines, 1, end);

  // What the terminal shows: the program's output, and each line typed
  // where the program waits for one.
  e2e::typed_run run({p.program});
  if (!run.started()) return {"README session: cannot start " + p.program};
  // The program's output and the typed lines together; run.screen is read from `taken` on, so that
  // no output is added twice.
  std::string screen;
  std::size_t taken = 0;
  for (;;) {
    const bool waiting = run.wait_until_reading();
    screen += run.screen.substr(taken);
    taken = run.screen.size();
    // Stops when the program no longer waits, when the screen departs from the page or when the
    // page is used up. Past this point screen is a proper prefix of expected.
    if (!waiting || expected.compare(0, screen.size(), screen) != 0 || screen.size() == expected.size())
      break;
    // The rest of the page's current line is what the user types: if the page has "? 12" and the
    // screen ends at "? ", this is "12".
    const std::string typed =
        expected.substr(screen.size(), expected.find('\n', screen.size()) - screen.size());
    run.type(typed + "\n");
    screen += typed + "\n";
  }
  run.finish();
  // Adds what came after the last wait, so that the comparison covers the whole run.
  screen += run.screen.substr(taken);

  problems found;
  if (screen != expected) found.push_back("README session: " + first_difference(expected, screen));
  if (!run.err.empty()) found.push_back("README session: standard error holds " + shown(run.err));
  if (std::to_string(run.status) != lines.back())
    found.push_back("README session: exit status " + std::to_string(run.status) + ", the page shows " +
                    lines.back());
  return found;
}

}  // namespace velmorick::docs
