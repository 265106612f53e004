// Replaces every form of operator new and delete (the sanitizer runtime
// would otherwise bring its own forms of those left out) by malloc and free,
// counting the allocations.

#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace velmorick::fuzzing {

namespace {

// Both variables are constant-initialized, so an operator new that runs during static
// initialization already finds counting off.
bool counting = false;
std::size_t allocations = 0;

// Gives null on failure instead of throwing, so the nothrow forms can return its result as it is.
// A request is counted before malloc is tried, so a failed one counts too.
void* allocate(std::size_t n) noexcept {
  if (counting) ++allocations;
  // malloc(0) may return null, which allocate_or_throw would take for exhausted memory; one byte
  // avoids that.
  return std::malloc(n == 0 ? 1 : n);
}

void* allocate(std::size_t n, std::align_val_t alignment) noexcept {
  if (counting) ++allocations;
  // For n = 20 and an alignment of 16 the size becomes 35 / 16 * 16 = 32; for n = 0 it becomes 16.
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (n == 0 ? align : (n + align - 1) / align * align);
  return std::aligned_alloc(align, rounded);
}

// The pack is empty or holds one std::align_val_t, and so selects the overload of allocate. No
// new-handler is called before the throw.
template <class... Alignment>
void* allocate_or_throw(std::size_t n, Alignment... alignment) {
  if (void* memory = allocate(n, alignment...)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void start_counting_allocations() {
  allocations = 0;
  counting = true;
}

// The count stays until the next start, so a second stop returns the same number.
std::size_t stop_counting_allocations() {
  counting = false;
  return allocations;
}

}  // namespace velmorick::fuzzing

using velmorick::fuzzing::allocate;
using velmorick::fuzzing::allocate_or_throw;

void* operator new(std::size_t n) { return allocate_or_throw(n); }
void* operator new[](std::size_t n) { return allocate_or_throw(n); }
// Calls allocate directly, because an exception leaving a noexcept function would terminate the
// program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate_or_throw(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate_or_throw(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, a);
}

// free takes memory from both malloc and aligned_alloc and ignores null, so every form of delete
// can drop its size and alignment arguments.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
