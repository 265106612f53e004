#include <cstddef>

#include <sys/mman.h>
#include <unistd.h>

#include "commit_fault.h"

namespace velmorick::testing {

// The byte 4096 below the readable page: on 64 KiB pages the start of the
// no-access page would be too far below for the address test.
const void* guarded_page() {
  const long page = ::sysconf(_SC_PAGESIZE);
  auto* pages = static_cast<char*>(::mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ::mprotect(pages, static_cast<std::size_t>(page), PROT_NONE);
  return pages + page - 4096;
}

// Every fault Linux delivers is committed by an instruction.
void commit_platform_fault(std::string_view /*name*/) {}

}  // namespace velmorick::testing
