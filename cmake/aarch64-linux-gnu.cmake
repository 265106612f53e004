# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu):
#   cmake -S . -B build/arm -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The programs are linked statically, so qemu-aarch64 (qemu-user) runs them
# without an ARM root file system; CTest runs the test programs under it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm_prefix aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm_prefix}-gcc)
set(CMAKE_CXX_COMPILER ${arm_prefix}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${arm_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELMORICK_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(VELMORICK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORICK_QEMU_AARCH64})
endif()
