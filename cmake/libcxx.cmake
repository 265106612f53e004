# Sets VELMORICK_LIBCXX when the C++ library is LLVM's libc++: its tests
# build GoogleTest from source (cmake/googletest.cmake), and its programs
# link a stand-in for the demangler (src/CMakeLists.txt).
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <version>
#ifndef _LIBCPP_VERSION
#error libstdc++
#endif
int main() { return 0; }" VELMORICK_LIBCXX)
