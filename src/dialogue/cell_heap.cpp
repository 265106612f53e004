#include <cstdlib>
#include <new>

#include "dialogue/cell.h"
#include "failure/messages.h"

namespace velmorick {

// Straight from the C heap: the C++ allocation functions would only wrap
// the same call.
cell* new_cell(std::int32_t value) {
  void* memory = std::malloc(sizeof(cell));
  if (memory == nullptr) raise_exception(message::heap_exhausted);
  return new (memory) cell{value};
}

}  // namespace velmorick
