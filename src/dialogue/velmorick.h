#pragma once

#include "dialogue/cell.h"

namespace velmorick {

// The exit status of a complete run.
inline constexpr int exit_status = 0;

// The dialogue: seven turns of prompt, read, insert and print, then the
// closing text without a line terminator. Its cells come from the heap it
// is handed, so that the dialogue does not depend on the heap's library.
void velmorick(cell_heap heap);

}  // namespace velmorick
