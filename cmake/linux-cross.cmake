# Cross build for Linux on one of Debian's architectures, with Debian's
# cross compiler (g++-<triplet>):
#   cmake -S . -B build/<arch> -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DVELMORICK_ARCH=<arch>
# for the architectures of cmake/architectures.tsv. The programs are linked
# statically, so qemu-user runs them without a foreign root file system;
# CTest runs the test programs under it. The Debian package of the build is
# of that architecture.
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)

# A toolchain file is read again for every compiler check, where only the
# variables listed here keep their value.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORICK_ARCH)
set(VELMORICK_ARCH "" CACHE STRING "The Debian architecture of the cross build")
velmorick_linux_arch("${VELMORICK_ARCH}" cross)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_processor})
set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELMORICK_QEMU NAMES ${cross_qemu} ${cross_qemu}-static NO_CMAKE_FIND_ROOT_PATH)
if(VELMORICK_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORICK_QEMU})
endif()
