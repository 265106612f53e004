#pragma once

#include <string>

namespace velmorick::testing {

// The report of an unhandled error on standard error, with LF line ends.
inline std::string report(const std::string& name, const std::string& message) {
  return "\nraised " + name + (message.empty() ? "" : " : " + message) + "\n";
}

}  // namespace velmorick::testing
