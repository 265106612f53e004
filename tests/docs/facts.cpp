/*
 * Gathers facts from a source tree and holds the documentation pages against them, giving back one
 * message per disagreement. Control starts in read_tree, which walks the tree, parses the Makefile
 * and asks the table readers under tools/. The tree it returns is passed by const reference to the
 * checks that need facts, so it must be built first, but the checks can then run in any order.
 * Most checks cut a page into prose and fenced lines, pull out links, code spans, numbers or
 * names, and look these up in the tree's sets. An empty result means that the page agrees; a table
 * reader that fails throws instead.
 */
#include "facts.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "page.h"
#include "run_program.h"

namespace velmorick::docs {

namespace fs = std::filesystem;

namespace {

// substr clamps its length to the text, so a text shorter than the prefix compares unequal and
// needs no length test.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The names, each after a space, as the problems list them.
std::string spaced(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += " " + name;
  return out;
}

// Numbers the pages may name that neither the sources nor the benchmark
// hold as such, each with its reason.
const std::set<std::string> named_constants = {
    "2147483647",                  // the largest 32-bit value
    "1000",       "2000", "4080",  // the values of the integer examples 1_000, 2E3, 16#FF#E1
    "122",                         // the introduction's length
    "129",        "130",  "131",  "132", "133", "134",  // 128 + a signal's number: a death by that signal
    "135",        "136",  "139",
    "900",   // an example of FUZZ_SECONDS
    "1970",  // the year of the epoch that SOURCE_DATE_EPOCH counts from
};

// figure_problems checks the numbers in the comments of CMakeLists.txt against the tree's
// constants. The comments are cut here before read_tree collects those constants, or each number
// in a comment would vouch for itself.
std::string without_comments_of_cmake(const std::string& text) {
  std::string code;
  for (const auto& line : lines_of(text)) {
    // Without a '#' the position is npos, and substr then keeps the whole line.
    const auto hash = line.find('#');
    code += line.substr(0, hash) + "\n";
  }
  return code;
}

// The text of a page outside its fenced blocks, and inside them.
struct split_page {
  // A fence line and each line inside a block leave an empty line here, so prose has as many lines
  // as the page, and a table before a block doesn't run on into what follows the block.
  std::string prose;
  std::vector<std::string> fenced;  // the lines of every block
};

split_page split(const std::string& text) {
  split_page p;
  bool inside = false;
  for (const auto& line : lines_of(text)) {
    if (starts_with(line, "```")) {
      inside = !inside;
      p.prose += "\n";
    } else if (inside) {
      p.fenced.push_back(line);
      p.prose += "\n";
    } else {
      p.prose += line + "\n";
    }
  }
  return p;
}

// The code spans of a text, over line ends.
std::vector<std::string> spans_of(const std::string& prose) {
  std::vector<std::string> spans;
  for (auto s : code_spans(prose)) {
    // make_targets_in reads a command only up to the line end, so a span broken after "make check"
    // would lose the targets on its second line.
    std::replace(s.begin(), s.end(), '\n', ' ');
    spans.push_back(s);
  }
  return spans;
}

// The anchor a heading gets: lower case, blanks made hyphens, every other
// character but letters, digits, hyphens and underscores dropped.
std::string anchor_of(std::string_view heading) {
  // "Run `make check`, twice" becomes "run-make-check-twice": the backquotes and the comma vanish
  // and each blank becomes one hyphen. The casts to unsigned char are needed because isalnum and
  // tolower are undefined for negative values, which the bytes of UTF-8 text can be.
  std::string anchor;
  for (const char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == ' ') {
      anchor += '-';
    } else if (c == '-' || c == '_') {
      anchor += c;
    }
  }
  return anchor;
}

std::set<std::string> anchors_of(const std::string& text) {
  std::set<std::string> anchors;
  // Only prose is searched, since a shell comment such as "# build" in a fenced block would
  // otherwise pass for a heading. The blank required after the hashes likewise keeps "#name" out.
  const auto prose = split(text).prose;
  for (const auto& line : lines_of(prose)) {
    std::size_t level = 0;
    while (level < line.size() && line[level] == '#') ++level;
    if (level > 0 && level < line.size() && line[level] == ' ')
      anchors.insert(anchor_of(line.substr(level + 1)));
  }
  return anchors;
}

// A page's words for "any part" made a pattern: <name>, …, and words in
// capitals (ARCH) match one or more characters.
std::regex pattern_of(const std::string& word) {
  // The word is cut at its placeholders; the text between them is escaped so that it matches
  // literally. "tools/<name>.py" becomes "tools/[^/]+\.py", which matches "tools/a.py" but not
  // "tools/a/b.py", as a placeholder never spans a slash. Two or more capitals or digits, the
  // first a capital, make a placeholder; a single capital doesn't.
  static const std::regex placeholder(R"(<[^>/]+>|…|\b[A-Z][A-Z0-9]+\b)");
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::string pattern;
  std::sregex_iterator it(word.begin(), word.end(), placeholder);
  const std::sregex_iterator end;
  std::size_t from = 0;
  for (; it != end; ++it) {
    pattern += std::regex_replace(word.substr(from, it->position() - from), special, R"(\$&)");
    pattern += "[^/]+";
    from = it->position() + it->length();
  }
  pattern += std::regex_replace(word.substr(from), special, R"(\$&)");
  return std::regex(pattern);
}

bool has_placeholder(const std::string& word) {
  // Keep this the same as the placeholder expression in pattern_of: callers ask here first whether
  // to build a pattern, and a form known to only one of the two would be compared literally.
  static const std::regex placeholder(R"(<[^>/]+>|…|\b[A-Z][A-Z0-9]+\b)");
  return std::regex_search(word, placeholder);
}

std::string directory_of(const std::string& page) {
  const auto slash = page.rfind('/');
  // The slash is kept so that a link's file can be appended directly; a page at the root gives an
  // empty string.
  return slash == std::string::npos ? "" : page.substr(0, slash + 1);
}

// "doc/../README.md" as "README.md".
std::string normal(const std::string& path) {
  std::string n = fs::path(path).lexically_normal().generic_string();
  // lexically_normal keeps a trailing slash, but the tree's entries have none, so "doc/" must
  // become "doc" to be found.
  if (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

bool matches_target(const std::string& word, const tree& t) {
  // A word can match in three ways: as a target's exact name, as a pattern when the page wrote a
  // placeholder, or as an instance of a Makefile pattern target holding '%'. A word with a
  // placeholder is decided by its pattern alone and doesn't reach the last way.
  if (t.targets.contains(word)) return true;
  if (has_placeholder(word)) {
    const auto p = pattern_of(word);
    return std::any_of(t.targets.begin(), t.targets.end(),
                       [&](const auto& target) { return std::regex_match(target, p); });
  }
  return std::any_of(t.targets.begin(), t.targets.end(), [&](const std::string& target) {
    const auto percent = target.find('%');
    // The '%' must stand for at least one character. With "build-%-test", "build-arm-test" has 14
    // characters, more than 11, and both ends fit. "build-test" has 10 and is refused, though its
    // ends would fit by sharing the middle hyphen. The length test must come first: it also keeps
    // the subtraction below from wrapping round.
    return percent != std::string::npos && word.size() > target.size() - 1 &&
           word.compare(0, percent, target, 0, percent) == 0 &&
           word.compare(word.size() - (target.size() - percent - 1), std::string::npos, target,
                        percent + 1) == 0;
  });
}

// The targets a command line names after each `make`.
std::vector<std::string> make_targets_in(const std::string& line) {
  static const std::regex make_word(R"((^|[\s;&|(])make\s+([^\n]*))");
  static const std::regex target_word(R"([A-Za-z0-9_.%…-]+)");
  std::vector<std::string> targets;
  for (std::sregex_iterator it(line.begin(), line.end(), make_word), end; it != end; ++it) {
    std::istringstream words((*it)[2].str());
    std::string word;
    bool option_argument = false;
    while (words >> word) {
      // In "make -C dir check JOBS=4", "-C" marks "dir" as its argument, "check" is taken, and
      // "JOBS=4" is passed over as a variable. Without the flag "dir" would be reported as an
      // unknown target.
      if (option_argument) {
        option_argument = false;
      } else if (word == "-C" || word == "-f") {
        option_argument = true;
      } else if (word[0] == '-' || word.find('=') != std::string::npos) {
      } else if (std::regex_match(word, target_word)) {
        targets.push_back(word);
      } else {
        // A word that can't be a target, such as "&&", ends the arguments: "make check && ls doc"
        // yields "check" and not "ls" or "doc".
        break;
      }
    }
  }
  return targets;
}

// What one of the tables' readers (tools/architectures, tools/toolchains)
// writes for the arguments.
std::string ask_table(const std::string& root, const std::string& reader,
                      const std::vector<std::string>& args) {
  e2e::run_options options;
  options.args = args;
  const auto r = e2e::run_program(root + "/tools/" + reader, options);
  // A failed reader stops everything here; going on with its output could leave the table empty,
  // and the pages would then be compared with nothing.
  if (r.status != 0) throw std::runtime_error("tools/" + reader + " failed: " + r.err);
  return r.out;
}

// The words of a reader's one line of names.
std::set<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::set<std::string> words;
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

// The names of a table's cell: its code spans, or its words split by commas.
std::vector<std::string> names_in(const std::string& cell) {
  auto names = code_spans(cell);
  // Once a cell has a code span, the words outside its spans are ignored. The comma form can yield
  // empty names, for instance from "a,,b", which the caller has to drop. For a piece of blanks
  // only, the first erase empties it and the second starts at npos + 1, which is 0, so neither
  // goes out of range.
  if (!names.empty()) return names;
  std::istringstream in(cell);
  for (std::string name; std::getline(in, name, ',');) {
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

}  // namespace

std::vector<std::string> figures_in(const std::string& text) {
  static const std::regex date(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2})?)");
  static const std::regex run(R"([0-9][0-9.,]*)");
  static const std::regex grouped(R"(\d{1,3}(,\d{3})+(\.\d+)?)");
  static const std::regex unit(R"(^(x|s|kB|KiB|MiB)([^A-Za-z0-9_]|$))");
  // Dates go first, because the year in one would otherwise count as a four-digit figure.
  const std::string plain = std::regex_replace(text, date, "");
  std::vector<std::string> figures;
  for (std::sregex_iterator it(plain.begin(), plain.end(), run), end; it != end; ++it) {
    const auto at = static_cast<std::size_t>(it->position());
    // Digits that follow a letter, '_', '#' or '.' belong to a name or a reference: the 256 of
    // "sha256" is no figure.
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(plain[at - 1])) || plain[at - 1] == '_' ||
                   plain[at - 1] == '#' || plain[at - 1] == '.'))
      continue;
    std::string s = it->str();
    while (!s.empty() && (s.back() == '.' || s.back() == ',')) s.pop_back();
    // Looked at after the trailing '.' and ',' are gone, so the offset uses the shortened length.
    // Four characters hold the longest unit and the one after it, which shows that the unit ends
    // there: "350KiB" stays a figure, while "350th" is dropped.
    const std::string after = plain.substr(at + s.size(), 4);
    if (!after.empty() &&
        (std::isalpha(static_cast<unsigned char>(after[0])) || after[0] == '_' || after[0] == '#') &&
        !std::regex_search(after, unit))
      continue;
    if (std::count(s.begin(), s.end(), '.') >= 2) continue;  // a version
    std::vector<std::string> parts;
    // Commas in proper groups of three are thousands marks, so "12,345" becomes "12345" and equals
    // the same number written plainly. Otherwise a comma separates numbers: "100,2000" has a last
    // group of four digits and gives "100" and "2000".
    if (std::regex_match(s, grouped)) {
      s.erase(std::remove(s.begin(), s.end(), ','), s.end());
      parts.push_back(s);
    } else {
      std::istringstream in(s);
      for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    }
    for (const auto& p : parts) {
      // A zero followed by a digit, as in the file mode "0644", is skipped, but "0.125" stays
      // because a point follows its zero. Below, digits are counted without the point and three
      // are needed: "1.25" is a figure, "42" and "1.5" are too short to be checked.
      if (p.size() >= 2 && p[0] == '0' && std::isdigit(static_cast<unsigned char>(p[1]))) continue;
      if (std::count_if(p.begin(), p.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) >= 3)
        figures.push_back(p);
    }
  }
  return figures;
}

tree read_tree(const std::string& root, const std::set<std::string>& check_names) {
  tree t;
  t.root = root;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    if (relative == "build" || relative == ".git" || starts_with(relative, ".git/")) {
      // The directory test matters because ".git" can be a plain file, as in a git worktree. Paths
      // under "build" are thus not entries, and path_problems doesn't judge spans that point
      // there.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    t.entries.push_back(relative);
  }
  // path_problems looks names up with binary_search, which needs this order; a directory walk
  // promises none.
  std::sort(t.entries.begin(), t.entries.end());

  // The Makefile's rules and phony names.
  static const std::regex rule(R"(^([A-Za-z0-9_.%][A-Za-z0-9_.% -]*):([^=]|$))");
  const std::string makefile = read_file(root + "/Makefile");
  for (const auto& line : lines_of(makefile)) {
    std::smatch m;
    // The character after the colon must not be '=', which keeps assignments such as "NAME :=
    // value" out of the targets. Recipe lines begin with a tab and don't match. A rule with
    // several names before its colon gives each of them as a target.
    if (std::regex_search(line, m, rule)) {
      std::istringstream names(m[1].str());
      for (std::string name; names >> name;) t.targets.insert(name);
      if (m[1] == ".PHONY") {
        std::istringstream phony(line.substr(line.find(':') + 1));
        for (std::string name; phony >> name;) t.targets.insert(name);
      }
    }
    // `check: packages`, then the legs (leg-NAME runs check-NAME).
    if (starts_with(line, "check: ")) {
      // 7 is the length of "check: ", as 12 below is that of "check-legs: ". Names are appended as
      // the lines come, so the order in check_order also rests on the "check" rule standing before
      // "check-legs" in the Makefile. There "leg-docs" loses its 4 characters "leg-" and is stored
      // as "check-docs".
      std::istringstream names(line.substr(7));
      for (std::string name; names >> name;) t.check_order.push_back(name);
    }
    if (starts_with(line, "check-legs: ")) {
      std::istringstream names(line.substr(12));
      for (std::string name; names >> name;)
        t.check_order.push_back(starts_with(name, "leg-") ? "check-" + name.substr(4) : name);
    }
  }
  // The rule expression also took .PHONY for a target. It must go before the next line copies the
  // targets, or a page could name it as the runner of a block.
  t.targets.erase(".PHONY");
  t.runners = t.targets;
  t.runners.insert(check_names.begin(), check_names.end());

  for (const auto& f : figures_in(read_file(root + "/doc/performance.md"))) t.benchmark.insert(f);
  for (const auto& line : lines_of(read_file(root + "/doc/measurements.tsv"))) {
    // The first tab-separated field is stored as written, not passed through figures_in, so it
    // must be spelt as figures_in would give it: "12345", not "12,345". A line without a tab is
    // taken whole.
    if (!line.empty() && line[0] != '#') t.measured.insert(line.substr(0, line.find('\t')));
  }

  t.constants = named_constants;
  for (const auto& entry : t.entries) {
    if (!starts_with(entry, "src/") || fs::is_directory(std::string(root) + "/" + entry)) continue;
    for (const auto& f : figures_in(read_file(std::string(root) + "/" + entry))) t.constants.insert(f);
  }
  for (const auto& f : figures_in(without_comments_of_cmake(read_file(root + "/CMakeLists.txt"))))
    t.constants.insert(f);

  // The one table of architectures and the one of toolchains, through their readers.
  t.toolchains = words_of(ask_table(root, "toolchains", {"names"}));
  t.release_toolchains = words_of(ask_table(root, "toolchains", {"names", "release"}));
  for (const auto& line : lines_of(ask_table(root, "architectures", {"column", "arch", "rpm", "archive"}))) {
    std::istringstream in(line);
    std::string arch;
    // This relies on >> evaluating from left to right, so that arch is already read when it serves
    // as the key of both maps. A line with fewer than three fields is skipped but may still have
    // made a key, so go by t.architectures, which also keeps the table's order, and not by the
    // maps' keys.
    if (!(in >> arch >> t.rpm_of[arch] >> t.archive_of[arch])) continue;
    t.architectures.push_back(arch);
  }
  return t;
}

std::vector<std::string> markdown_pages(const std::string& root) {
  std::vector<std::string> pages = {"README.md"};
  for (const auto& e : fs::directory_iterator(root + "/doc")) {
    if (e.path().extension() == ".md") pages.push_back("doc/" + e.path().filename().string());
  }
  // Sorting starts after the first element so that README.md stays in front; directory_iterator
  // gives the rest in no set order.
  std::sort(pages.begin() + 1, pages.end());
  return pages;
}

std::vector<std::string> figure_pages(const std::string& root) {
  std::vector<std::string> pages;
  for (const auto& p : markdown_pages(root)) {
    // The figures of doc/performance.md are themselves what read_tree collects as the benchmark,
    // so checking that page would compare it with itself.
    if (p != "doc/performance.md") pages.push_back(p);
  }
  pages.push_back("doc/velmorick.1");
  for (const auto& e : fs::recursive_directory_iterator(root + "/packaging")) {
    if (e.is_regular_file()) pages.push_back(fs::relative(e.path(), root).generic_string());
  }
  pages.push_back("CMakeLists.txt");
  std::sort(pages.begin(), pages.end());
  return pages;
}

problems link_problems(const std::string& page, const std::string& text, const tree& t) {
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  std::string prose = split(text).prose;
  // Links inside code spans are code.
  prose = std::regex_replace(prose, std::regex("`[^`]*`"), "");
  problems found;
  for (std::sregex_iterator it(prose.begin(), prose.end(), link), end; it != end; ++it) {
    const std::string target = (*it)[1];
    if (starts_with(target, "http://") || starts_with(target, "https://") || starts_with(target, "mailto:"))
      continue;
    const auto hash = target.find('#');
    const std::string file = target.substr(0, hash);
    // A link is relative to its page's folder: "../README.md#use" in doc/install.md gives
    // "doc/../README.md", then "README.md". A link of the form "#use" has no file part and means
    // the page itself, whose headings are then taken from the text passed in, not read from disk
    // again.
    const std::string path = file.empty() ? page : normal(directory_of(page) + file);
    if (!fs::exists(t.root + "/" + path)) {
      found.push_back(std::string(page) + ": the link " + target + " leads to nothing");
      continue;
    }
    if (hash == std::string::npos) continue;
    if (fs::path(path).extension() != ".md") {
      found.push_back(std::string(page) + ": the link " + target +
                      " has an anchor into a file that is not a page");
    } else if (!anchors_of(path == page ? text : read_file(t.root + "/" + path))
                    .contains(target.substr(hash + 1))) {
      found.push_back(std::string(page) + ": the link " + target + " names no heading of its page");
    }
  }
  return found;
}

problems path_problems(const std::string& page, const std::string& text, const tree& t) {
  static const std::regex path_like(R"([A-Za-z0-9_.<>…*/+-]+)");
  std::set<std::string> top;
  for (const auto& e : t.entries) top.insert(e.substr(0, e.find('/')));
  problems found;
  for (std::string span : spans_of(split(text).prose)) {
    if (!std::regex_match(span, path_like)) continue;
    if (span.size() > 1 && span.back() == '/') span.pop_back();
    // A span counts as a path only if its first component is an entry at the top of the tree. Code
    // such as "and/or" is therefore passed over without a message, not reported as a missing file.
    if (!top.contains(span.substr(0, span.find('/')))) continue;
    const bool exists =
        has_placeholder(span)
            ? std::any_of(t.entries.begin(), t.entries.end(),
                          [&, p = pattern_of(span)](const auto& e) { return std::regex_match(e, p); })
            : std::binary_search(t.entries.begin(), t.entries.end(), normal(span));
    if (!exists) found.push_back(std::string(page) + ": `" + span + "` is no file or folder of the tree");
  }
  return found;
}

problems make_target_problems(const std::string& page, const std::string& text, const tree& t) {
  const auto parts = split(text);
  std::vector<std::string> named;
  for (const auto& span : spans_of(parts.prose)) {
    for (const auto& target : make_targets_in(span)) named.push_back(target);
  }
  for (const auto& line : parts.fenced) {
    for (const auto& target : make_targets_in(line)) named.push_back(target);
  }
  // Tables of targets: a column headed "Target" names one in each row.
  std::string table;
  // Reads the collected table and empties it, since a non-empty table is also the sign that the
  // loop below is inside one. Only the first cell of a row is used. A span there may be a command,
  // "make check", or a bare name, "check"; a span with a blank and no make command is ignored.
  const auto take_table = [&] {
    for (const auto& row : table_rows(table)) {
      for (const auto& span : code_spans(row.front())) {
        const auto words = make_targets_in(span);
        if (!words.empty()) {
          named.insert(named.end(), words.begin(), words.end());
        } else if (span.find(' ') == std::string::npos) {
          named.push_back(span);
        }
      }
    }
    table.clear();
  };
  for (const auto& line : lines_of(parts.prose)) {
    if (starts_with(line, "| Target |"))
      table = line + "\n";
    else if (!table.empty() && starts_with(line, "|"))
      table += line + "\n";
    else if (!table.empty())
      take_table();
  }
  // A table is otherwise taken at the first line after it, which a table at the very end of the
  // text doesn't have.
  if (!table.empty()) take_table();
  problems found;
  for (const auto& target : named) {
    if (!matches_target(target, t))
      found.push_back(std::string(page) + ": `make " + target + "` names no target of the Makefile");
  }
  return found;
}

problems fence_problems(const std::string& page, const std::string& text, const tree& t) {
  static const std::regex run_by(R"(<!-- run by: ([^ ]+) -->)");
  static const std::regex not_run(R"(<!-- not run: \S.*\S -->)");
  // performance.md's blocks are bench/bench's output, which bench/figures
  // check compares with a fresh run.
  if (page == "doc/performance.md") return {};
  problems found;
  std::string before;
  bool inside = false;
  std::size_t number = 0;
  // Runs over the raw text, not the result of split, because the messages need the page's own line
  // numbers and the marker before each fence.
  for (const auto& line : lines_of(text)) {
    ++number;
    if (starts_with(line, "```")) {
      if (!inside) {
        std::smatch m;
        if (std::regex_match(before, m, run_by)) {
          if (!t.runners.contains(m[1]))
            found.push_back(page + ":" + std::to_string(number) + ": the block is run by " + m[1].str() +
                            ", which is no make target and no check of the pages");
        } else if (!std::regex_match(before, not_run)) {
          found.push_back(
              page + ":" + std::to_string(number) +
              ": a block with neither <!-- run by: NAME --> nor <!-- not run: REASON --> before it");
        }
      }
      inside = !inside;
    }
    // Empty lines don't count, so a blank line may stand between a marker and its fence. Lines
    // inside a block do count: they replace the marker, so the next block needs one of its own.
    if (!line.empty()) before = line;
  }
  return found;
}

problems figure_problems(const std::string& page, const std::string& text, const tree& t) {
  // Of CMakeLists.txt only the comments are checked, because its code is a source of the constants
  // and would agree with itself.
  const std::string checked = fs::path(page).filename() == "CMakeLists.txt" ? [&] {
    std::string comments;
    for (const auto& line : lines_of(text)) {
      const auto hash = line.find('#');
      if (hash != std::string::npos) comments += line.substr(hash) + "\n";
    }
    return comments;
  }()
                                                                            : text;
  problems found;
  for (const auto& f : figures_in(checked)) {
    // The comparison is of text, not of value: "12.50" is not covered by a measured "12.5".
    if (!t.benchmark.contains(f) && !t.measured.contains(f) && !t.constants.contains(f))
      found.push_back(std::string(page) + ": " + f +
                      " is neither a figure of doc/performance.md (the benchmark's output) or of "
                      "doc/measurements.tsv, nor one of the program's own numbers");
  }
  return found;
}

namespace {

// The README's sentence on the RPMs, whose list of architectures is
// checked on its own (readme_rpm_problems).
const std::regex readme_rpm_sentence(
    R"(for\s+each\s+but\s+([^()]*?),?\s+which\s+no\s+RPM\s+distribution\s+ships)");

// The fault table of doc/failure.md, which tests/kernel/fault_table.py
// writes from the kernel legs and each leg checks.
const std::regex fault_table_block(
    R"(<!-- the fault table: [^\n]*-->[\s\S]*?<!-- end of the fault table -->)");

// The list of doc/install.md, between its two marks.
const std::regex architecture_list_block(
    R"(<!-- the architectures: [^\n]*-->\n([\s\S]*?)<!-- end of the architectures -->)");

// The table's architectures that the text names, each once, in the
// text's order.
std::vector<std::string> architectures_in(const std::string& text, const std::regex& name) {
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
    // The name must be the second group of the expression passed in; the first holds the character
    // before it.
    if (std::find(found.begin(), found.end(), (*it)[2].str()) == found.end()) found.push_back((*it)[2]);
  }
  return found;
}

// Where a page names three or more of the table's architectures together
// it holds a copy of the table: a run of names joined by commas, "and" or
// "or" (across lines too), or a table whose column names them in its
// cells.
problems copied_list_problems(const std::string& page, std::string text, const tree& t) {
  std::string alternatives;
  for (const auto& a : t.architectures) alternatives += (alternatives.empty() ? "" : "|") + a;
  // The look-ahead keeps a name from matching the start of a longer one, such as "arm" in "arm64".
  // As it consumes nothing, the separator is left for the next match.
  const std::string word = "`?(" + alternatives + ")`?(?![A-Za-z0-9_-])";
  const std::regex name("(^|[^A-Za-z0-9_-])" + word);
  // One name and at least two more make a run: "A, B and C" is reported, "A and B" is not.
  const std::regex run("(^|[^A-Za-z0-9_-])" + word + R"((?:(?:\s*,\s*(?:(?:and|or)\s+)?|\s+(?:and|or)\s+))" +
                       "`?(?:" + alternatives + ")`?(?![A-Za-z0-9_-])){2,}");
  // The lists that pages may hold are cut out before the search, each only where it belongs. Those
  // of install.md and the README are checked by architecture_list_problems and readme_rpm_problems
  // instead. The text is a copy, so cutting it doesn't touch the caller's.
  text = std::regex_replace(text, fault_table_block, "");
  if (page == "doc/install.md") text = std::regex_replace(text, architecture_list_block, "");
  if (page == "README.md") text = std::regex_replace(text, readme_rpm_sentence, "");
  problems found;
  const auto copied = [&](const std::vector<std::string>& names) {
    found.push_back(page + ": names" + spaced(names) +
                    " together, a copy of cmake/architectures.tsv: name its fields, link to it or ask "
                    "tools/architectures");
  };
  for (std::sregex_iterator it(text.begin(), text.end(), run), end; it != end; ++it)
    copied(architectures_in(it->str(), name));
  // Each table's columns, its header and separator rows aside.
  std::vector<std::vector<std::string>> columns;
  std::size_t row = 0;
  for (const auto& line : lines_of(text + "\n")) {
    if (!starts_with(line, "|")) {
      // A table is judged by column when a line that isn't a row ends it. Three different names in
      // one column are a copy, while three spread along a row aren't counted here.
      for (const auto& column : columns) {
        std::string cells;
        for (const auto& cell : column) cells += cell + "\n";
        if (const auto names = architectures_in(cells, name); names.size() >= 3) copied(names);
      }
      columns.clear();
      row = 0;
      continue;
    }
    if (row++ < 2) continue;
    std::istringstream cells(line.substr(1));
    std::size_t i = 0;
    for (std::string cell; std::getline(cells, cell, '|'); ++i) {
      if (columns.size() <= i) columns.resize(i + 1);
      columns[i].push_back(cell);
    }
  }
  return found;
}

// The README's sentence on the release's RPMs, "for each but A, B and C,
// which no RPM distribution ships", names exactly the architectures whose
// row has no RPM name; where every row has one, no such sentence.
problems readme_rpm_problems(const std::string& readme, const tree& t) {
  std::vector<std::string> without;
  for (const auto& a : t.architectures) {
    const auto rpm = t.rpm_of.find(a);
    if (rpm != t.rpm_of.end() && rpm->second == "-") without.push_back(a);
  }
  std::smatch m;
  if (!std::regex_search(readme, m, readme_rpm_sentence)) {
    // With no sentence all is well only if each architecture has an RPM. A sentence that stands
    // although none lacks one fails the comparison below.
    if (without.empty()) return {};
    return {
        "README.md: no \"for each but …, which no RPM distribution ships\" names the architectures "
        "without an RPM"};
  }
  // Without code spans, "A, B and C" becomes "A,,B,C", which names_in splits at the commas; the
  // empty piece is dropped below. Both lists are then sorted, so the sentence may use any order,
  // but a name said twice makes them differ.
  const std::string list = std::regex_replace(m[1].str(), std::regex(R"(\s+and\s+|\s+)"), ",");
  std::vector<std::string> said;
  for (const auto& name : names_in(list)) {
    if (!name.empty()) said.push_back(name);
  }
  std::sort(said.begin(), said.end());
  std::sort(without.begin(), without.end());
  if (said == without) return {};
  const std::string got = spaced(said);
  const std::string want = spaced(without);
  return {"README.md: the architectures without an RPM are said to be" + (got.empty() ? " none" : got) +
          "; cmake/architectures.tsv has" + (want.empty() ? " none" : want)};
}

// doc/install.md's list: a row per architecture, in the table's order, of
// its arch, archive and rpm fields ("none" for "-"). What it must be is
// written from the table, so that a changed row is mended by pasting it.
problems architecture_list_problems(const std::string& page, const std::string& text, const tree& t) {
  std::string want = "| Debian | Archive | RPM |\n|---|---|---|\n";
  for (const auto& a : t.architectures) {
    // at throws for an unknown key, but read_tree lists an architecture only after filling both
    // maps for it.
    const auto rpm = t.rpm_of.at(a);
    want +=
        "| `" + a + "` | `" + t.archive_of.at(a) + "` | " + (rpm == "-" ? "none" : "`" + rpm + "`") + " |\n";
  }
  std::smatch m;
  if (!std::regex_search(text, m, architecture_list_block))
    return {page +
            ": no list of the architectures between <!-- the architectures: … --> and "
            "<!-- end of the architectures -->; it must be\n" +
            want};
  // The text between the marks must equal the table character for character, blanks and the last
  // line end included.
  if (m[1] == want) return {};
  return {page + ": the list of the architectures is not cmake/architectures.tsv's; it must be\n" + want};
}

}  // namespace

problems architecture_problems(const std::string& page, const std::string& text, const tree& t) {
  problems found = copied_list_problems(page, text, t);
  if (page == "README.md") {
    const auto rpm = readme_rpm_problems(text, t);
    found.insert(found.end(), rpm.begin(), rpm.end());
  }
  if (page == "doc/install.md") {
    const auto list = architecture_list_problems(page, text, t);
    found.insert(found.end(), list.begin(), list.end());
  }
  return found;
}

problems readme_length_problems(const std::string& readme) {
  constexpr std::size_t most = 600;
  std::size_t words = 0;
  for (const auto& line : lines_of(split(readme).prose)) {
    // Lines that begin a comment, such as the markers before blocks, are free. Elsewhere whatever
    // stands between blanks counts as a word, a heading's "#" too. Exactly 600 words still pass.
    if (starts_with(line, "<!--")) continue;
    std::istringstream in(line);
    for (std::string w; in >> w;) ++words;
  }
  if (words <= most) return {};
  return {"README.md: " + std::to_string(words) + " words outside its blocks, more than " +
          std::to_string(most)};
}

problems toolchain_problems(const std::string& building, const tree& t) {
  std::set<std::string> named;
  for (const auto& span : code_spans(markdown_section(building, "The toolchains")))
    if (t.toolchains.contains(span)) named.insert(span);
  if (named == t.release_toolchains) return {};
  std::string want;
  std::string got;
  for (const auto& name : t.release_toolchains) want += " " + name;
  for (const auto& name : named) got += " " + name;
  return {"doc/building.md: \"The toolchains\" names the toolchains" + (got.empty() ? " (none)" : got) +
          "; the releases of cmake/toolchains.tsv are built with" + want};
}

problems check_order_problems(const std::string& testing, const tree& t) {
  std::vector<std::string> listed;
  for (const auto& row : table_rows(testing)) {
    const auto spans = code_spans(row.front());
    if (!spans.empty()) listed.push_back(spans.front());
  }
  // Unlike the toolchains, these are compared as sequences: a row out of order or listed twice is
  // a problem. Rows whose first cell has no code span are left out.
  if (listed == t.check_order) return {};
  std::string want;
  std::string got;
  for (const auto& a : t.check_order) want += " " + a;
  for (const auto& a : listed) got += " " + a;
  return {"doc/testing.md's first table lists" + got + "; make check runs" + want};
}

}  // namespace velmorick::docs
