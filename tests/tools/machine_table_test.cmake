# The table that picks a processor's files (cmake/machine.cmake) and the one
# that maps a Debian architecture to its cross tools (cmake/linux-arches.cmake):
#   cmake -DWORK=<folder> -P tests/tools/machine_table_test.cmake
# A refusal is seen in a child cmake, whose script is written in WORK; it
# must stop with the supported list.
set(root ${CMAKE_CURRENT_LIST_DIR}/../..)
if(NOT IS_DIRECTORY "${WORK}")
  message(FATAL_ERROR "WORK must name a folder for the child's script")
endif()
include(${root}/cmake/machine.cmake)
include(${root}/cmake/linux-arches.cmake)

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: '${actual}', expected '${expected}'")
  endif()
endfunction()

# Processor, pointer size, machine.
set(machines
  "x86_64 8 x86_64" "AMD64 8 x86_64" "x86_64 4 i386" "i686 4 i386" "i386 4 i386"
  "aarch64 8 aarch64" "armv7l 4 arm" "arm 4 arm" "mips 4 mips" "mips64 8 mips"
  "ppc64le 8 ppc64le" "s390x 8 s390x" "riscv64 8 riscv64")
foreach(row IN LISTS machines)
  string(REPLACE " " ";" fields "${row}")
  list(GET fields 0 processor)
  list(GET fields 1 size)
  list(GET fields 2 expected)
  velmorick_machine(${processor} ${size} machine)
  expect("machine of ${processor} with ${size}-byte pointers" "${machine}" "${expected}")
  if(NOT EXISTS ${root}/src/platform/linux/machine_${machine}.cpp
     OR NOT EXISTS ${root}/tests/support/commit_fault_${machine}.cpp)
    message(SEND_ERROR "machine ${machine} lacks its fault handler or fault committer file")
  endif()
endforeach()

# Debian architecture, pointer size, cross compiler's triplet, emulator,
# machine.
set(arches
  "armel 4 arm-linux-gnueabi qemu-arm arm" "armhf 4 arm-linux-gnueabihf qemu-arm arm"
  "arm64 8 aarch64-linux-gnu qemu-aarch64 aarch64" "i386 4 i686-linux-gnu qemu-i386 i386"
  "mips64el 8 mips64el-linux-gnuabi64 qemu-mips64el mips" "mipsel 4 mipsel-linux-gnu qemu-mipsel mips"
  "ppc64el 8 powerpc64le-linux-gnu qemu-ppc64le ppc64le" "s390x 8 s390x-linux-gnu qemu-s390x s390x"
  "riscv64 8 riscv64-linux-gnu qemu-riscv64 riscv64")
list(LENGTH velmorick_linux_arches count)
expect("number of cross architectures" "${count}" 9)
foreach(row IN LISTS arches)
  string(REPLACE " " ";" fields "${row}")
  list(GET fields 0 arch)
  list(GET fields 1 size)
  list(GET fields 2 triplet)
  list(GET fields 3 qemu)
  list(GET fields 4 expected)
  velmorick_linux_arch(${arch} cross)
  expect("triplet of ${arch}" "${cross_triplet}" "${triplet}")
  expect("emulator of ${arch}" "${cross_qemu}" "${qemu}")
  expect("pointer size of ${arch}" "${cross_pointer_size}" "${size}")
  velmorick_machine(${cross_processor} ${cross_pointer_size} machine)
  expect("machine of ${arch}" "${machine}" "${expected}")
endforeach()

# What is not in a table stops the configuration with the supported list.
function(expect_refusal what call expected_text)
  file(WRITE ${WORK}/machine_table_refusal.cmake
    "include(${root}/cmake/machine.cmake)\ninclude(${root}/cmake/linux-arches.cmake)\n${call}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/machine_table_refusal.cmake
    RESULT_VARIABLE status ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(status EQUAL 0 OR NOT err MATCHES "${expected_text}")
    message(SEND_ERROR "${what}: status ${status}, error '${err}'")
  endif()
endfunction()
expect_refusal("sparc64" "velmorick_machine(sparc64 8 m)"
  "no fault handler for the processor sparc64 with 8-byte pointers; the supported processors are: .*i386.*riscv64")
expect_refusal("32-bit aarch64" "velmorick_machine(aarch64 4 m)" "processor aarch64 with 4-byte pointers")
expect_refusal("amd64 as a cross build" "velmorick_linux_arch(amd64 x)"
  "VELMORICK_ARCH is 'amd64'; the Debian architectures of a cross build are: armel armhf arm64 i386 mips64el mipsel ppc64el s390x riscv64")
