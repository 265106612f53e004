# Cross build for 64-bit Windows with Clang and LLVM's linker over Debian's
# MinGW-w64 headers, libraries and GCC runtime (the posix thread model):
#   cmake -S . -B build/windows-clang -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-clang.cmake
# VELMORICK_CLANG names the compiler (default clang, then clang++ beside it;
# e.g. -DVELMORICK_CLANG=clang-19). Test programs run under Wine (wine64)
# when it is installed.

# The target, the search paths and Wine as the GCC build has them; the
# compilers and the linker are Clang's.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

set(VELMORICK_CLANG clang CACHE STRING "The Clang that cross-builds for Windows")
string(REPLACE "clang" "clang++" velmorick_clangxx "${VELMORICK_CLANG}")
set(CMAKE_C_COMPILER ${VELMORICK_CLANG})
set(CMAKE_CXX_COMPILER ${velmorick_clangxx})
set(CMAKE_C_COMPILER_TARGET ${mingw_prefix})
set(CMAKE_CXX_COMPILER_TARGET ${mingw_prefix})
# Debian's libstdc++ for MinGW-w64 is of the posix thread model: it calls
# winpthreads, which g++-posix adds to every link and Clang does not. lld
# links, and reads Clang's bitcode itself under link-time optimisation.
set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld")
