/*
 * Hands out cells from one lasting container, and a countdown makes one chosen allocation raise
 * storage_error.
 */
#include "test_cell_heap.h"

#include <deque>

#include "dialogue/cell.h"
#include "failure/raise.h"

namespace velmorick {

namespace {
std::deque<cell>& cells() {
  static std::deque<cell> all;
  return all;
}
std::size_t allocations_left = 0;  // 0: no failure planned
}  // namespace

void testing::fail_cell_allocation(std::size_t nth) { allocations_left = nth; }

cell* new_cell(std::int32_t value) {
  if (allocations_left > 0) {
    --allocations_left;
    if (allocations_left == 0) raise_exception(&storage_error, "heap exhausted");
  }
  // Appending to a deque moves no existing element, so cell pointers handed out earlier stay
  // valid.
  cells().push_back(cell{value});
  return &cells().back();
}

}  // namespace velmorick
