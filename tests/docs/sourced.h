#pragma once

// What the pages say that one source of the tree defines: the version, the
// signals, the program's limits and counts, and the figures of what was
// measured (doc/measurements.tsv). Each figure is checked against the one
// source that defines it, found by what the page says it is, not against
// every number the tree holds. The checks read every page a user gets: the
// Markdown pages, the manual page, the zip's README and the comments of the
// packaging files.

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "checks.h"

namespace velmorick::docs {

// A limit or count of the program, read from where it is defined, with the
// ways a page states it: each pattern's one group is the figure (digits or
// a number word), in KiB where the pattern says KiB.
struct sourced_fact {
  std::string name;
  std::string source;  // the file that defines it, relative to the tree
  long long value = 0;
  std::vector<std::string> patterns;
};

struct sources {
  std::string root;
  std::string version;                                     // CMakeLists.txt's project VERSION
  std::set<std::string> program_signals;                   // the signals the program's sources name
  std::set<std::pair<std::string, std::string>> measured;  // (figure, unit) of doc/measurements.tsv
  std::vector<sourced_fact> facts;
  std::set<long long> sizes;             // every size in bytes a fact defines, and those of `size_extras`
  std::set<long long> lengths;           // every length in characters a fact defines
  std::vector<std::string> top_folders;  // the tree's top-level folders
  std::vector<std::string> entries;      // every file and folder of the tree, relative
};

sources read_sources(const std::string& root);

// Every page a user gets: README.md and doc/*.md, the manual page, the
// zip's README and every file under packaging/ (of which the comments).
std::vector<std::string> user_pages(const std::string& root);

// The text of a page as its reader reads it: a Markdown page whole, the
// manual page unescaped and without its requests, a packaging file's
// comments (a line whose first mark is #), the zip's README whole.
std::string readable_text(const std::string& page, const std::string& text);

// Every version in a file's or the program's name (velmorick-1.0.0…,
// velmorick_1.0.0_…, "velmorick 1.0.0") is the project's.
problems version_problems(const std::string& page, const std::string& text, const sources& s);

// Every signal named is one of Linux's; one the program's sources do not
// name is named beside the status of a death by it; and every status of
// such a death (129 to 192) is beside the signal it stands for.
problems signal_problems(const std::string& page, const std::string& text, const sources& s);

// Every figure stated as one of the program's limits or counts (a field's
// length, a message's, the read's block, the fuzz targets, …) is the value
// of the source that defines it; every size in bytes or KiB and every
// length in characters is one that some source defines.
problems sourced_fact_problems(const std::string& page, const std::string& text, const sources& s);

// Every duration, count of packages or size in MB or GiB is a figure of
// doc/measurements.tsv with the same unit (performance.md's are the
// benchmark's, checked by bench/figures).
problems measured_problems(const std::string& page, const std::string& text, const sources& s);

// Every path outside backticks and links whose first part is a top-level
// folder of the tree (doc/…, tests/…) exists.
problems bare_path_problems(const std::string& page, const std::string& text, const sources& s);

}  // namespace velmorick::docs
