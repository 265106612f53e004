#include <cstddef>

#include <sys/mman.h>
#include <unistd.h>

#include "commit_fault.h"

namespace velmorick::testing {

const void* guarded_page() {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* pages = ::mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ::mprotect(pages, static_cast<std::size_t>(page), PROT_NONE);
  return pages;
}

// Every fault Linux delivers is committed by an instruction.
void commit_platform_fault(std::string_view /*name*/) {}

}  // namespace velmorick::testing
