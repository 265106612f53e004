#pragma once

namespace velmorick {

// Set when the end-of-run finalization begins, on whichever path: the
// console layer is finalized at most once per process.
inline bool runtime_finalized = false;

}  // namespace velmorick
