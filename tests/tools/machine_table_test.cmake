# The table of architectures (cmake/architectures.tsv) as CMake reads it:
#   cmake -DWORK=<folder> -P tests/tools/machine_table_test.cmake
# A refusal is seen in a child cmake, whose script is written in WORK; it
# must stop with the supported list.
set(root ${CMAKE_CURRENT_LIST_DIR}/../..)
if(NOT IS_DIRECTORY "${WORK}")
  message(FATAL_ERROR "WORK must name a folder for the child's script")
endif()
include(${root}/cmake/architectures.cmake)

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: '${actual}', expected '${expected}'")
  endif()
endfunction()

# Processor names as CMake reports them on such machines, pointer size,
# machine.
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
endforeach()

# Every row is whole, its machine has its files, and a cross build of it
# picks that machine again.
list(LENGTH velmorick_arch_header width)
set(cross "")
foreach(line IN LISTS velmorick_arch_lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields n)
  expect("fields of '${line}'" "${n}" "${width}")
  velmorick_arch_fields("${line}" row)
  if(NOT EXISTS ${root}/src/platform/linux/machine_${row_machine}.cpp
     OR NOT EXISTS ${root}/tests/support/commit_fault_${row_machine}.cpp)
    message(SEND_ERROR "machine ${row_machine} of ${row_arch} lacks its fault handler or fault committer file")
  endif()
  if(row_qemu STREQUAL "-")
    continue()
  endif()
  list(APPEND cross ${row_arch})
  velmorick_linux_arch(${row_arch} arch)
  expect("triplet of ${row_arch}" "${arch_triplet}" "${row_triplet}")
  expect("emulator of ${row_arch}" "${arch_qemu}" "qemu-${row_qemu}")
  velmorick_machine(${arch_processor} ${arch_pointer_size} machine)
  expect("machine of ${row_arch}'s cross build" "${machine}" "${row_machine}")
endforeach()

# The Makefile and the install script read the same rows.
execute_process(COMMAND ${root}/tools/architectures names cross OUTPUT_VARIABLE listed
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
list(JOIN cross " " cross)
expect("tools/architectures names cross" "${listed}" "${cross}")

# What is not in the table stops the configuration with the supported list.
function(expect_refusal what call expected_text)
  file(WRITE ${WORK}/machine_table_refusal.cmake "include(${root}/cmake/architectures.cmake)\n${call}\n")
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
  "VELMORICK_ARCH is 'amd64'; the Debian architectures of a cross build are: ${cross}")
