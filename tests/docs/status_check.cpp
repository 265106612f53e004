// The exit statuses a user's page states, against those the program gives.

#include <regex>
#include <set>
#include <string>

#include "checks.h"
#include "run_program.h"
#include "sourced.h"

namespace velmorick::docs {

namespace {

// The ways a page names the status of a complete run; every other status
// below 129 it states is that of a failed run (129 and above are deaths by
// a signal, which the signals' check reads).
const char* const complete_run[] = {
    R"((\d+):? all seven values were read)",
    R"(complete run ends with exit status (\d+))",
    R"(closing line and ends with status (\d+))",
};

}  // namespace

problems status_problems(const std::string& page, const std::string& text, const programs& p) {
  e2e::run_options complete;
  complete.input = "5\n3\n9\n3\n-2\n7\n0\n";
  const int complete_status = e2e::run_program(p.program, complete).status;
  const int failed_status = e2e::run_program(p.program, e2e::run_options{}).status;

  const std::string read = std::regex_replace(readable_text(page, text), std::regex(R"([ \t\n]+)"), " ");
  problems found;
  std::set<std::ptrdiff_t> said_of_complete;  // where a complete run's status stands
  for (const char* pattern : complete_run) {
    const std::regex re(pattern);
    for (std::sregex_iterator it(read.begin(), read.end(), re), end; it != end; ++it) {
      said_of_complete.insert(it->position(1));
      if (std::stoi((*it)[1]) != complete_status)
        found.push_back(page + ": \"" + it->str() + "\", but a complete run ends with status " +
                        std::to_string(complete_status));
    }
  }
  static const std::regex stated(R"(\bstatus (?:is (?:still )?)?(\d+)\b|\b(\d+):? anything went wrong)");
  for (std::sregex_iterator it(read.begin(), read.end(), stated), end; it != end; ++it) {
    const int group = (*it)[1].matched ? 1 : 2;
    if (said_of_complete.contains(it->position(group))) continue;
    const int status = std::stoi((*it)[group]);
    if (status <= 128 && status != failed_status)
      found.push_back(page + ": \"" + it->str() + "\", but a failed run ends with status " +
                      std::to_string(failed_status));
  }
  return found;
}

}  // namespace velmorick::docs
