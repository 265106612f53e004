#pragma once

#include <cstdint>

namespace velmorick {

// One node of the ordered list: one per value read, never released.
struct cell {
  std::int32_t value;
  cell* next = nullptr;
  std::int32_t preset = 7;  // set at creation, never read
};

// A new cell holding the value, from the heap; an exhausted heap raises
// storage_error "heap exhausted".
cell* new_cell(std::int32_t value);

// Where the dialogue's cells come from: new_cell, or a test's heap.
using cell_heap = cell* (*)(std::int32_t value);

}  // namespace velmorick
