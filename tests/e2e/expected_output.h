#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmorick::e2e {

inline const std::string introduction =
    "This program takes in 7 integers and organizes them in ascending order as it takes them. "
    "The prompts provide instructions.\n";
inline const std::string prompt = "Enter the value you wish to add to the list. \n";

// The text as a platform whose text mode ends lines with CR LF writes it.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Standard output of a run that reads the given values; with fewer than
// seven, the run stops after the prompt of the turn that failed.
inline std::string expected_output(const std::vector<std::int32_t>& values) {
  std::string out = introduction;
  std::vector<std::int32_t> sorted;
  for (std::size_t turn = 0; turn < 7; ++turn) {
    if (turn > 0) out += "\n";
    out += prompt;
    if (turn == values.size()) return out;
    // Equal values keep their order, which the image cannot show anyway.
    sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), values[turn]), values[turn]);
    out += "\nThis is the List\n";
    for (const auto v : sorted) {
      char field[16];
      std::snprintf(field, sizeof field, "%11d", static_cast<int>(v));
      out += field;
    }
  }
  return out + "\nthis Program ended normally\n";
}

}  // namespace velmorick::e2e
