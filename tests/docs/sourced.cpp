/*
 * Reads the version, signals, limits and measured figures that the tree itself defines, and
 * compares the wording of a page with them. read_sources comes first: it gathers everything into
 * one sources value, which the checks share and only read. Each check turns its page into plain
 * text, through readable_text or, for some checks of Markdown, without_code, runs regexes over it
 * and returns one line for each disagreement, so an empty result means it found none. The limits
 * and counts are found by the phrases listed with each fact, so a new way of stating one needs a
 * new pattern there.
 */
#include "sourced.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "page.h"

namespace velmorick::docs {

namespace fs = std::filesystem;

namespace {

// substr cuts the length at the end of s, so a string shorter than the prefix compares unequal
// instead of throwing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Linux's signals by name, with their numbers: a death by one is status
// 128 + its number.
const std::map<std::string, int>& linux_signals() {
  // signal_problems reports a name missing from this table as no signal of Linux, even if the
  // program's sources use it.
  static const std::map<std::string, int> signals = {
      {"SIGHUP", SIGHUP},       {"SIGINT", SIGINT},   {"SIGQUIT", SIGQUIT},   {"SIGILL", SIGILL},
      {"SIGTRAP", SIGTRAP},     {"SIGABRT", SIGABRT}, {"SIGBUS", SIGBUS},     {"SIGFPE", SIGFPE},
      {"SIGKILL", SIGKILL},     {"SIGUSR1", SIGUSR1}, {"SIGSEGV", SIGSEGV},   {"SIGUSR2", SIGUSR2},
      {"SIGPIPE", SIGPIPE},     {"SIGALRM", SIGALRM}, {"SIGTERM", SIGTERM},   {"SIGCHLD", SIGCHLD},
      {"SIGCONT", SIGCONT},     {"SIGSTOP", SIGSTOP}, {"SIGTSTP", SIGTSTP},   {"SIGTTIN", SIGTTIN},
      {"SIGTTOU", SIGTTOU},     {"SIGURG", SIGURG},   {"SIGXCPU", SIGXCPU},   {"SIGXFSZ", SIGXFSZ},
      {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGWINCH", SIGWINCH}, {"SIGIO", SIGIO},
      {"SIGPWR", SIGPWR},       {"SIGSYS", SIGSYS},
  };
  return signals;
}

// A figure as a page writes it: digits, or a number word.
long long figure_value(std::string word) {
  // The keys are lower case, and the words must be the ones pattern_regex accepts: a word known
  // only there would miss this table and make stoll throw.
  static const std::map<std::string, long long> words = {
      {"one", 1},   {"two", 2},   {"three", 3}, {"four", 4}, {"five", 5},    {"six", 6},
      {"seven", 7}, {"eight", 8}, {"nine", 9},  {"ten", 10}, {"eleven", 11}, {"twelve", 12},
  };
  // "Seven" at the start of a sentence becomes "seven" and so 7. The parameter is unsigned char
  // because tolower is undefined for negative values.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  if (const auto it = words.find(word); it != words.end()) return it->second;
  // stoll stops at the first character that is no digit: "4,096" would give 4 with its comma, and
  // gives 4096 without it.
  word.erase(std::remove(word.begin(), word.end(), ','), word.end());
  return std::stoll(word);
}

// A page's pattern made a regex: each blank may be any run of blanks and
// line ends (a manual page breaks its lines anywhere), and N is the figure.
std::regex pattern_regex(const std::string& pattern) {
  // This is the group callers read as group 1, so any group a pattern adds before its figure must
  // be non-capturing.
  static const std::string figure =
      R"(([0-9][0-9,]*|[Oo]ne|[Tt]wo|[Tt]hree|[Ff]our|[Ff]ive|[Ss]ix|[Ss]even|[Ee]ight|[Nn]ine|[Tt]en|[Ee]leven|[Tt]welve))";
  std::string re;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == ' ') {
      re += R"(\s+)";
    } else if (pattern.compare(i, 1, "N") == 0) {
      re += figure;
    } else {
      re += pattern[i];
    }
  }
  // The leading part keeps a match from starting inside a number or word: in "112 values" the
  // figure is 112, not 12. It consumes one character, which therefore appears in the matched text.
  // The lookahead at the end consumes nothing, so the blank after one match can still open the
  // next.
  return std::regex(R"((?:^|[^A-Za-z0-9_-]))" + re + R"((?![A-Za-z0-9_]))");
}

// The value a source gives by the regex's groups: the product of them all.
long long value_in(const std::string& root, const std::string& source, const std::string& definition) {
  // The text needs a name of its own, because the groups in m point into it until the product is
  // done.
  const std::string text = read_file(root + "/" + source);
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(definition)))
    throw std::runtime_error(source + " no longer defines " + definition);
  // A definition written "64 * 1024" has two groups and gives 65536; one with a single group gives
  // that number itself. Starting from 1 leaves the product unchanged.
  long long value = 1;
  for (std::size_t g = 1; g < m.size(); ++g) value *= std::stoll(m[g].str());
  return value;
}

std::size_t words_in(const std::string& text) {
  std::istringstream in(text);
  std::size_t n = 0;
  for (std::string w; in >> w;) ++n;
  return n;
}

// The length of the introduction: its string literals, joined.
long long introduction_length(const std::string& root) {
  const std::string text = read_file(root + "/src/dialogue/velmorick.cpp");
  // The position is that of the opening quote, so the first match below can begin exactly there.
  const auto at = text.find("\"This program takes");
  if (at == std::string::npos) throw std::runtime_error("src/dialogue/velmorick.cpp: no introduction");
  long long length = 0;
  // Blanks and line ends before a literal are skipped, so adjacent literals on successive lines
  // are read as one string, as the compiler joins them.
  static const std::regex literal(R"re(\s*"((?:[^"\\]|\\.)*)")re");
  auto from = text.cbegin() + static_cast<long>(at);
  std::smatch m;
  // match_continuous makes each literal start where the last one ended. The first other token,
  // such as a comma or semicolon, ends the loop; without the flag the search would run on to
  // unrelated strings later in the source. "ab" followed by "cde" gives 5.
  while (std::regex_search(from, text.cend(), m, literal, std::regex_constants::match_continuous)) {
    length += static_cast<long long>(m[1].length());
    from = m[0].second;
  }
  return length;
}

// Sizes the pages name that are no limit of the program, each with its
// reason (in bytes).
const std::set<long long> size_extras = {
    4 * 1024,  // the page size qemu-user gives every guest
    2 * 1024,  // the stack Wine's dispatcher is left with after an overflow
};

// The pages' prose without its code: fenced blocks, code spans and link
// targets blanked, so that what is left is what the sentences say.
std::string without_code(const std::string& text) {
  std::string out;
  bool inside = false;
  for (const auto& line : lines_of(text)) {
    // A fence line flips the state and leaves an empty line, as do the lines inside it. A fence
    // that is not closed blanks the rest of the page.
    if (starts_with(line, "```")) {
      inside = !inside;
      out += "\n";
      continue;
    }
    out += (inside ? std::string() : line) + "\n";
  }
  // Fences have to be gone by now, or their backticks would pair up as code spans. A span may
  // cross a line end, and it leaves a blank so that the words around it stay apart.
  out = std::regex_replace(out, std::regex("`[^`]*`"), " ");
  return std::regex_replace(out, std::regex(R"(\]\([^)]*\))"), "] ");
}

std::vector<std::string> paragraphs_of(const std::string& text) {
  // Starting with one empty paragraph keeps back() valid from the first line on.
  std::vector<std::string> paragraphs(1);
  for (const auto& line : lines_of(text)) {
    if (line.find_first_not_of(" \t") == std::string::npos) {
      // Several blank lines in a row make one break, since a new paragraph is opened only after
      // one that has text. Text that ends in a blank line leaves an empty last paragraph, in which
      // the checks find nothing.
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else {
      paragraphs.back() += line + "\n";
    }
  }
  return paragraphs;
}

// A manual page's line as it reads: its quotes and escapes made characters.
std::string shown(const std::string& roff) {
  // The quotes go first: the next replacement turns any remaining two-character escape into a
  // blank and would take them too.
  std::string plain = std::regex_replace(roff, std::regex(R"(\\\((lq|rq))"), "\"");
  plain = std::regex_replace(plain, std::regex(R"(\\\(..)"), " ");
  // Font changes vanish without a blank, so a word set partly in bold stays one word. What is left
  // goes to unescape last.
  plain = std::regex_replace(plain, std::regex(R"(\\f[BIRP])"), "");
  return unescape(plain);
}

bool is_markdown(const std::string& page) { return fs::path(page).extension() == ".md"; }

}  // namespace

sources read_sources(const std::string& root) {
  sources s;
  s.root = root;
  std::smatch m;
  const std::string cmake = read_file(root + "/CMakeLists.txt");
  // Without a match the version stays empty, and version_problems then reports every version a
  // page names.
  if (std::regex_search(cmake, m, std::regex(R"(project\(velmorick VERSION ([0-9.]+))"))) s.version = m[1];

  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // generic_string gives forward slashes on every platform, which the comparisons below and the
    // paths in pages rely on.
    const std::string relative = fs::relative(it->path(), root).generic_string();
    if (relative == "build" || relative == ".git" || starts_with(relative, ".git/")) {
      // Skipping the entry alone would still walk its contents, so the descent is called off too.
      // Neither folder reaches top_folders, so bare_path_problems does not look at paths that
      // begin with them.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    s.entries.push_back(relative);
    if (it->is_directory() && relative.find('/') == std::string::npos) s.top_folders.push_back(relative);
    if (starts_with(relative, "src/") && it->is_regular_file()) {
      const std::string text = read_file(it->path().string());
      // The same pattern as in signal_problems, so both sides collect names alike. It reads the
      // whole text, comments included, and needs a capital right after SIG, so SIG_DFL is not
      // taken.
      static const std::regex signal(R"(\bSIG[A-Z][A-Z0-9]+\b)");
      for (std::sregex_iterator i(text.begin(), text.end(), signal), end; i != end; ++i)
        s.program_signals.insert(i->str());
    }
  }
  // A directory walk has no set order; sorting makes the list the same on every machine.
  std::sort(s.entries.begin(), s.entries.end());

  for (const auto& line : lines_of(read_file(root + "/doc/measurements.tsv"))) {
    // Empty lines, comments and the header row hold no figure.
    if (line.empty() || line[0] == '#' || starts_with(line, "figure\t")) continue;
    std::istringstream in(line);
    std::string figure;
    std::string unit;
    // Only the first two tab-separated columns are used; what follows them is ignored.
    std::getline(in, figure, '\t');
    std::getline(in, unit, '\t');
    // The figure stays text, so measured_problems needs the same spelling: "2.0" on a page does
    // not match "2" here.
    s.measured.insert({figure, unit});
  }

  // The order of these calls matters: the positions noted in lengths and counts divide the facts
  // into lengths, counts and sizes. A new fact belongs in the section of its kind.
  const auto fact = [&](std::string name, std::string source, long long value,
                        std::vector<std::string> patterns) {
    s.facts.push_back({std::move(name), std::move(source), value, std::move(patterns)});
  };
  const auto defined = [&](const std::string& source, const std::string& definition) {
    return value_in(root, source, definition);
  };
  const std::string field = "src/console/integer_image.h";
  const std::string message = "src/failure/exception_data.h";
  const std::string output = "src/console/text_output.h";
  const std::string dialogue = "src/dialogue/velmorick.cpp";
  const std::string linux_stream = "src/platform/linux/stream.h";
  const std::string linux_faults = "src/platform/linux/fault_handler.cpp";
  const std::string windows_faults = "src/platform/windows/fault_handler.cpp";
  // Both are kept because several facts are derived from them, such as the list line below: fields
  // 10 wide over 7 turns would make it 70 characters.
  const long long width = defined(output, R"(default_width = (\d+);)");
  const long long turns = defined(dialogue, R"(constexpr int turns = (\d+);)");

  // Lengths in characters.
  fact("the longest field", field, defined(field, R"(max_field_width = (\d+);)"),
       {"N-character field(?!s)", "(?:field|number) is at most N characters", "longer than N characters"});
  fact("the longest message", message, defined(message, R"(max_message_length = (\d+);)"),
       {"message is at most N characters", "messages? of at most N characters"});
  fact("a list's field", output, width, {"N-character fields", "fields? of N characters"});
  fact("a list line of every value", output, width * turns, {"is a line of N characters"});
  fact("the introduction", dialogue, introduction_length(root), {"line of N characters, shown folded"});
  // Facts before this index are lengths in characters and will fill s.lengths.
  const std::size_t lengths = s.facts.size();
  // Counts.
  fact("the values of a run", dialogue, turns, {"N integers", "N values", "N turns"});
  // The introduction, four lines a turn (prompt, empty line, header, list)
  // and the closing line.
  fact("the lines of a complete run", dialogue, 1 + (4 * turns) + 1, {"complete run writes its N lines"});
  {
    const std::string handler = read_file(root + "/" + linux_faults);
    std::smatch f;
    std::regex_search(handler, f, std::regex(R"(fault_signals\[\] = \{([^}]*)\})"));
    // The names are counted by the commas between them: four commas make five signals. A comma
    // after the last name would count as one more.
    const std::string list = f[1];
    fact("the fault signals", linux_faults, std::count(list.begin(), list.end(), ',') + 1,
         {"N signals", "N fault signals"});
  }
  {
    const std::string makefile = read_file(root + "/Makefile");
    std::smatch f;
    // The leading line end ties the name to the start of a line, and the list is read up to the
    // end of that line, so the targets have to stand on it together.
    std::regex_search(makefile, f, std::regex(R"(\nFUZZERS := ([^\n]*))"));
    fact("the fuzz targets", "Makefile", static_cast<long long>(words_in(f[1])),
         {"N fuzz targets", "each of its N targets"});
  }
  fact("the seconds of each fuzz target", "Makefile", defined("Makefile", R"(FUZZ_SECONDS \?= (\d+))"),
       {"N s each", "FUZZ_SECONDS, N by default"});
  // Facts from this index on are sizes in bytes. Those between the two marks are plain counts and
  // enter neither set.
  const std::size_t counts = s.facts.size();
  // Sizes in bytes.
  fact("the read's block", linux_stream, defined(linux_stream, R"(block_size = (\d+);)"),
       {"N-byte read", "N bytes per refill", "N KiB input block", "N KiB block"});
  fact("the alternate stack", linux_faults,
       defined(linux_faults, R"(alternate_stack_size = (\d+) \* (\d+);)"), {"N KiB alternate stack"});
  fact("the reach below the stack pointer", linux_faults,
       defined(linux_faults, R"(below_sp_window = (\d+) \* (\d+);)"), {"N KiB below the stack pointer"});
  fact("the probed byte's distance", linux_faults, defined(linux_faults, R"(distance = (\d+);)"),
       {"byte N above", "N bytes below readable memory"});
  fact("the stack kept for a Windows overflow", windows_faults,
       defined(windows_faults, R"(overflow_stack_reserve = (\d+) \* (\d+);)"), {"keeps N KiB of stack"});

  // The sets let sourced_fact_problems accept a size or length in any wording, as long as some
  // fact has that value.
  for (std::size_t i = 0; i < s.facts.size(); ++i) {
    if (i < lengths) s.lengths.insert(s.facts[i].value);
    if (i >= counts) s.sizes.insert(s.facts[i].value);
  }
  s.sizes.insert(size_extras.begin(), size_extras.end());
  return s;
}

std::vector<std::string> user_pages(const std::string& root) {
  // These two are named by hand: the loop over doc takes only .md files directly in that folder,
  // and README.md lies outside it.
  std::vector<std::string> pages = {"README.md", "doc/velmorick.1"};
  for (const auto& e : fs::directory_iterator(root + "/doc")) {
    if (e.path().extension() == ".md") pages.push_back("doc/" + e.path().filename().string());
  }
  for (const auto& e : fs::recursive_directory_iterator(root + "/packaging")) {
    if (e.is_regular_file()) pages.push_back(fs::relative(e.path(), root).generic_string());
  }
  // Gives the pages, and so the reports, an order that does not depend on the file system.
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::string readable_text(const std::string& page, const std::string& text) {
  // The zip's README lies under packaging but is prose, so it must leave here, before the filter
  // that keeps only lines starting with #.
  if (is_markdown(page) || page == "packaging/windows/README.txt.in") return text;
  std::string out;
  if (page == "doc/velmorick.1") {
    for (const auto& line : lines_of(text)) {
      // Comments of the manual page also start with a dot, so they are dropped before the test for
      // requests.
      if (starts_with(line, ".\\\"")) continue;
      if (starts_with(line, ".")) {
        const auto blank = line.find(' ');
        // A request loses its name and keeps its arguments: ".B velmorick" reads "velmorick". One
        // without arguments, such as ".PP", becomes an empty line, which paragraphs_of takes as a
        // break.
        out += (blank == std::string::npos ? std::string() : shown(line.substr(blank + 1))) + "\n";
      } else {
        out += shown(line) + "\n";
      }
    }
    return out;
  }
  for (const auto& line : lines_of(text)) {
    const auto first = line.find_first_not_of(" \t");
    // An indented comment counts, a "#!" line does not. Every other line becomes an empty one, so
    // code between two comments puts them in separate paragraphs for signal_problems.
    if (first != std::string::npos && line[first] == '#' && line.compare(first, 2, "#!") != 0)
      out += line.substr(first + 1) + "\n";
    else
      out += "\n";
  }
  return out;
}

problems version_problems(const std::string& page, const std::string& text, const sources& s) {
  static const std::regex named(R"(velmorick[-_ ]([0-9]+\.[0-9]+\.[0-9]+))");
  // Code blocks are kept here, so file names in a page's commands are checked as well.
  const std::string read = readable_text(page, text);
  problems found;
  for (std::sregex_iterator it(read.begin(), read.end(), named), end; it != end; ++it) {
    if ((*it)[1] != s.version)
      found.push_back(page + ": " + it->str() + " names version " + (*it)[1].str() +
                      "; CMakeLists.txt's project is version " + s.version);
  }
  return found;
}

problems signal_problems(const std::string& page, const std::string& text, const sources& s) {
  static const std::regex signal(R"(\bSIG[A-Z][A-Z0-9]+\b)");
  // Takes one status or a list, as in "statuses 134, 136 and 139"; the number regex then splits
  // the list.
  static const std::regex statuses(R"(status(?:es)?\s+\(?((?:1[2-9][0-9](?:,\s*|\s+and\s+|\s+or\s+)?)+))");
  static const std::regex number(R"([0-9]+)");
  problems found;
  for (const auto& paragraph : paragraphs_of(readable_text(page, text))) {
    // Both sets start afresh with each paragraph: a signal and its status are beside each other
    // when they share one.
    std::set<int> deaths;
    for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), statuses), end; it != end; ++it) {
      const std::string list = (*it)[1];
      for (std::sregex_iterator n(list.begin(), list.end(), number); n != end; ++n) {
        const int status = std::stoi(n->str());
        // 139 gives 139 - 128 = 11, which is SIGSEGV on Linux. The regex admits 120 to 199, so the
        // numbers outside 129 to 192 are dropped here.
        if (status > 128 && status <= 192) deaths.insert(status - 128);
      }
    }
    std::set<int> named;
    for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), signal), end; it != end; ++it) {
      const auto known = linux_signals().find(it->str());
      if (known == linux_signals().end()) {
        found.push_back(page + ": " + it->str() + " is no signal of Linux");
        continue;
      }
      // Entered before the test below, so a signal reported there still counts as named for its
      // status.
      named.insert(known->second);
      if (!s.program_signals.contains(it->str()) && !deaths.contains(known->second))
        found.push_back(
            page + ": " + it->str() +
            " is no signal the program's sources name, and no status of a death by it is beside it");
    }
    // The opposite direction: a paragraph with status 139 but without SIGSEGV is reported here.
    for (const int d : deaths) {
      if (!named.contains(d))
        found.push_back(page + ": status " + std::to_string(128 + d) +
                        " is a death by no signal named beside it");
    }
  }
  return found;
}

problems sourced_fact_problems(const std::string& page, const std::string& text, const sources& s) {
  const std::string read = is_markdown(page) ? without_code(text) : readable_text(page, text);
  problems found;
  for (const auto& f : s.facts) {
    for (const auto& p : f.patterns) {
      const auto re = pattern_regex(p);
      for (std::sregex_iterator it(read.begin(), read.end(), re), end; it != end; ++it) {
        // The factor follows the pattern, not the page: a pattern with KiB matches only text with
        // KiB, so the value is in bytes before it meets the fact's.
        const long long value = figure_value((*it)[1]) * (p.find("KiB") != std::string::npos ? 1024 : 1);
        if (value != f.value)
          found.push_back(page + ": \"" + std::regex_replace(it->str(), std::regex(R"(\s+)"), " ") +
                          "\" says " + f.name + " is " + std::to_string(value) + "; " + f.source +
                          " makes it " + std::to_string(f.value));
      }
    }
  }
  // The benchmark's page names the sizes of its own inputs and of the
  // program's data as measured; bench/figures checks it.
  if (page == "doc/performance.md") return found;
  // These two catch figures in wordings no pattern foresees. The character before the number may
  // be no dot or hyphen, so "1.5 KiB" is not read as 5 KiB.
  static const std::regex size(R"((?:^|[^A-Za-z0-9_.-])([0-9]+)(?:-byte\b|\s+bytes?\b|\s+KiB\b))");
  static const std::regex length(R"((?:^|[^A-Za-z0-9_.-])([0-9]+)(?:-character\b|\s+characters?\b))");
  for (std::sregex_iterator it(read.begin(), read.end(), size), end; it != end; ++it) {
    const long long v = std::stoll((*it)[1]);
    const long long bytes = it->str().find("KiB") != std::string::npos ? v * 1024 : v;
    if (!s.sizes.contains(bytes))
      found.push_back(page + ": \"" + it->str() + "\" is a size no source of the program defines");
  }
  for (std::sregex_iterator it(read.begin(), read.end(), length), end; it != end; ++it) {
    if (!s.lengths.contains(std::stoll((*it)[1])))
      found.push_back(page + ": \"" + it->str() + "\" is a length no source of the program defines");
  }
  return found;
}

problems measured_problems(const std::string& page, const std::string& text, const sources& s) {
  if (page == "doc/performance.md") return {};
  static const std::regex measured(
      R"((?:^|[^A-Za-z0-9_.,-])([0-9]+(?:\.[0-9]+)?)\s+(minutes?|seconds?|hours?|GiB|GB|MB|packages)\b)");
  const std::string read = is_markdown(page) ? without_code(text) : readable_text(page, text);
  problems found;
  for (std::sregex_iterator it(read.begin(), read.end(), measured), end; it != end; ++it) {
    std::string unit = (*it)[2];
    // The table is searched with plural units, so "1 minute" is looked up as "1" and "minutes".
    if (unit == "minute" || unit == "second" || unit == "hour") unit += "s";
    if (s.measured.contains({(*it)[1].str(), unit})) continue;
    std::string problem = page;
    problem += ": " + (*it)[1].str();
    problem += " " + unit;
    problem += " is no figure of doc/measurements.tsv";
    found.push_back(problem);
  }
  return found;
}

problems bare_path_problems(const std::string& page, const std::string& text, const sources& s) {
  std::string folders;
  for (const auto& f : s.top_folders) folders += (folders.empty() ? "" : "|") + f;
  // With no folder names the alternation would be empty and match any text that starts with a
  // slash.
  if (folders.empty()) return {};
  const std::regex path("(?:^|[\\s(\\[\"'])((?:" + folders + R"()/[A-Za-z0-9_.<>…*/+-]*))");
  const std::string read = is_markdown(page) ? without_code(text) : readable_text(page, text);
  problems found;
  for (std::sregex_iterator it(read.begin(), read.end(), path), end; it != end; ++it) {
    // Dots and slashes at the end are cut, since they may close a sentence: "doc/velmorick.1."
    // becomes "doc/velmorick.1".
    std::string p = (*it)[1];
    while (!p.empty() && (p.back() == '.' || p.back() == '/')) p.pop_back();
    // What is left without a slash, as "doc" from "doc/", is a top-level folder already known to
    // exist.
    if (p.find('/') == std::string::npos) continue;
    std::string pattern;
    static const std::regex placeholder(R"(<[^>/]+>|…|\*)");
    static const std::regex special(R"([.^$|()\[\]{}+?\\])");
    std::size_t from = 0;
    for (std::sregex_iterator h(p.begin(), p.end(), placeholder); h != end; ++h) {
      // The literal text before a placeholder is escaped and the placeholder stands for one path
      // component: "doc/<page>.md" becomes "doc/[^/]+\.md" and matches "doc/performance.md". In
      // the replacement, $& is the character found, so a dot gets its backslash.
      pattern += std::regex_replace(p.substr(from, h->position() - from), special, R"(\$&)") + "[^/]+";
      from = h->position() + h->length();
    }
    // The text after the last placeholder, or the whole path if it has none.
    pattern += std::regex_replace(p.substr(from), special, R"(\$&)");
    const std::regex matches(pattern);
    // regex_match must cover an entire entry, so a path that is only the beginning of a longer
    // name does not pass. Folders are entries too, so a path may name one.
    if (std::any_of(s.entries.begin(), s.entries.end(),
                    [&](const auto& e) { return std::regex_match(e, matches); }))
      continue;
    std::string problem = page;
    problem += ": " + p;
    problem += " is no file or folder of the tree";
    found.push_back(problem);
  }
  return found;
}

}  // namespace velmorick::docs
