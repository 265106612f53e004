#pragma once

namespace velmorick {

// The exit status of a complete run.
inline constexpr int exit_status = 0;

// The dialogue: seven turns of prompt, read, insert and print, then the
// closing text without a line terminator.
void velmorick();

}  // namespace velmorick
