// The demangler that a build with LLVM's C++ library links in its stead
// (--wrap=__cxa_demangle, src/CMakeLists.txt). libc++abi's default terminate
// handler is its one caller, and no exception of the program reaches it: a
// raised error ends in the last-chance handler. The real demangler would
// still come with the static link, and a static-pie start relocates every
// pointer of its tables on each run.
#include <cstddef>

namespace velmorick {

// Says the name is not a mangled one (status -2), so that the terminate
// handler prints it as it is.
char* leave_name_mangled(const char* mangled, char* buffer, std::size_t* length,
                         int* status) __asm__("__wrap___cxa_demangle");

char* leave_name_mangled(const char* /*mangled*/, char* /*buffer*/, std::size_t* /*length*/, int* status) {
  if (status != nullptr) *status = -2;
  return nullptr;
}

}  // namespace velmorick
