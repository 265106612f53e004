#pragma once

// What the pages name, against the source tree: links and their anchors,
// paths in backticks, make targets, fenced blocks and figures. Each check
// takes a page's name and text (so that a test can hand it a doctored copy)
// and returns what does not hold, one line each.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "checks.h"

namespace velmorick::docs {

// What the pages are checked against, read once from the tree.
struct tree {
  std::string root;
  std::vector<std::string> entries;           // every file and folder, relative, build/ and .git aside
  std::set<std::string> targets;              // the Makefile's targets, patterns (`build-arch-%`) included
  std::set<std::string> runners;              // the names a fenced block's "run by" may give: targets, checks
  std::set<std::string> benchmark;            // the figures of doc/performance.md
  std::set<std::string> measured;             // the figures of doc/measurements.tsv
  std::set<std::string> constants;            // the program's own numbers (its sources, CMakeLists.txt)
  std::vector<std::string> architectures;     // cmake/architectures.tsv's, in its order
  std::map<std::string, std::string> rpm_of;  // by architecture: the table's rpm field
  std::map<std::string, std::string> archive_of;  // by architecture: the table's archive field
  std::vector<std::string> check_order;           // what `make check` runs, in the Makefile's order
  std::set<std::string> toolchains;               // cmake/toolchains.tsv's
  std::set<std::string> release_toolchains;       // those a release is built with
};

tree read_tree(const std::string& root, const std::set<std::string>& check_names);

// The pages the checks read: README.md and doc/*.md (Markdown), the manual
// page, every file of packaging/ (the zip's README, the comments of the
// others) and CMakeLists.txt's comments (figures only).
std::vector<std::string> markdown_pages(const std::string& root);
std::vector<std::string> figure_pages(const std::string& root);

// Every link [text](target) outside code leads to a file or folder of the
// tree, and its #anchor to a heading of the page it leads to.
problems link_problems(const std::string& page, const std::string& text, const tree& t);

// Every path in backticks whose first part is one of the tree's top-level
// entries exists (`<name>` and `…` stand for any part); build/ is made by
// the build and left alone.
problems path_problems(const std::string& page, const std::string& text, const tree& t);

// Every `make TARGET` in backticks or in a fenced block, and every cell of a
// table column headed "Target", names one of the Makefile's targets (ARCH,
// `…` stand for any part).
problems make_target_problems(const std::string& page, const std::string& text, const tree& t);

// Every fenced block has, on the line before it, either
// <!-- run by: NAME --> (a make target or a check of the pages that runs it)
// or <!-- not run: REASON -->.
problems fence_problems(const std::string& page, const std::string& text, const tree& t);

// Every figure of three or more digits is one of doc/performance.md's (the
// benchmark's output), one of doc/measurements.tsv's (what else was
// measured) or one of the program's own numbers. Dates, versions
// (1.0.0), spellings with a leading zero and digits inside a word (s390x,
// 16#FF#, 1_000) are not figures.
problems figure_problems(const std::string& page, const std::string& text, const tree& t);
std::vector<std::string> figures_in(const std::string& text);

// No page copies cmake/architectures.tsv: none names three or more of its
// architectures together, in a run of names joined by commas, "and" or
// "or", or in a column of a table; but for the fault table of
// doc/failure.md, which its kernel legs check, the README's sentence on
// the RPMs, which names exactly the architectures without one, and the
// list of doc/install.md, which holds every row's arch, archive and rpm
// fields, in the table's order.
problems architecture_problems(const std::string& page, const std::string& text, const tree& t);

// The README is short: at most 600 words outside its fenced blocks and the
// lines of the pages' marks (<!-- … -->), code spans counted as words.
problems readme_length_problems(const std::string& readme);

// doc/building.md's section "The toolchains" names, in backticks, of the
// toolchains of cmake/toolchains.tsv exactly those a release is built with.
problems toolchain_problems(const std::string& building, const tree& t);

// doc/testing.md's first table names what `make check` runs, in the order
// of the Makefile's `check:` lines.
problems check_order_problems(const std::string& testing, const tree& t);

}  // namespace velmorick::docs
