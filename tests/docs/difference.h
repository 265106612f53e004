#pragma once

#include <string>

namespace velmorick::docs {

// Where the text a page shows and what the program gave part, for a problem
// line: the first line that differs, both ways; empty when they are equal.
std::string first_difference(const std::string& page, const std::string& program);

// The text on one line, its line ends shown as \n.
std::string shown(const std::string& text);

}  // namespace velmorick::docs
