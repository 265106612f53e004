#include <new>

#include "dialogue/cell.h"
#include "failure/raise.h"

namespace velmorick {

cell* new_cell(std::int32_t value) {
  void* memory = ::operator new(sizeof(cell), std::nothrow);
  if (memory == nullptr) raise_exception(&storage_error, "heap exhausted");
  return new (memory) cell{value};
}

}  // namespace velmorick
