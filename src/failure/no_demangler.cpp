#include <cstddef>

// Linked into the static program only. The one user of the C++ runtime's
// name demangler there is its default terminate handler, which names the
// type of an exception that escapes main. That never happens: main catches
// every error the program raises, and an error made from a processor fault
// is never thrown. Answering "not a valid mangled name", as the C++ ABI lets
// the demangler answer, keeps some 47 KB of demangler out of a program whose
// peak memory is mostly its own code; the handler would then print the name
// as it stands in the object code.
extern "C" char* __cxa_demangle(const char* /*mangled*/, char* /*buffer*/, std::size_t* /*length*/,
                                int* status) {
  if (status != nullptr) *status = -2;
  return nullptr;
}
