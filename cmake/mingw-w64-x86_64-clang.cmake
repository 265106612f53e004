# Cross build for 64-bit Windows with Clang and LLVM's linker over Debian's
# MinGW-w64 headers, libraries and GCC runtime (the posix thread model):
#   cmake -S . -B build/windows-clang -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-clang.cmake
# VELMORICK_CLANG names the compiler (default clang, then clang++ beside it;
# e.g. -DVELMORICK_CLANG=clang-19). Test programs run under Wine (wine64)
# when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(VELMORICK_CLANG clang CACHE STRING "The Clang that cross-builds for Windows")
string(REPLACE "clang" "clang++" velmorick_clangxx "${VELMORICK_CLANG}")
set(CMAKE_C_COMPILER ${VELMORICK_CLANG})
set(CMAKE_CXX_COMPILER ${velmorick_clangxx})
set(CMAKE_C_COMPILER_TARGET ${mingw_prefix})
set(CMAKE_CXX_COMPILER_TARGET ${mingw_prefix})
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)
# Debian's libstdc++ for MinGW-w64 is of the posix thread model: it calls
# winpthreads, which g++-posix adds to every link and Clang does not. lld
# links, and reads Clang's bitcode itself under link-time optimisation.
set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian installs the 64-bit loader outside the PATH when the wine wrapper
# package is missing.
find_program(VELMORICK_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELMORICK_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORICK_WINE64})
endif()
