# The table of architectures (cmake/architectures.tsv) as CMake reads it,
# through tools/architectures:
#   cmake -DWORK=<folder> -P tests/tools/machine_table_test.cmake
# Every case is taken from the table itself, so that a new row needs no
# change here. A refusal is seen in a child cmake, whose script is written
# in WORK; it must stop with the supported list.
cmake_minimum_required(VERSION 3.25)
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

velmorick_ask_architectures(arches names)
velmorick_ask_architectures(cross names cross)
string(REPLACE " " ";" arches "${arches}")
string(REPLACE " " ";" cross_list "${cross}")

# Every processor name of a row, with the row's pointer size, picks a
# machine of the same name as the row's (armel and armhf, mipsel and
# mips64el, amd64 and i386 share theirs); the machine
# has its files; a cross build of the row picks that machine again.
velmorick_ask_architectures(rows column arch processors pointer machine)
foreach(row IN LISTS rows)
  string(REPLACE "\t" ";" fields "${row}")
  list(GET fields 0 arch)
  list(GET fields 1 processors)
  list(GET fields 2 pointer)
  list(GET fields 3 expected)
  string(REPLACE "|" ";" processors "${processors}")
  foreach(processor IN LISTS processors)
    velmorick_machine(${processor} ${pointer} machine)
    expect("machine of ${processor} with ${pointer}-byte pointers (${arch})" "${machine}" "${expected}")
  endforeach()
  if(NOT EXISTS ${root}/src/platform/linux/machine_${expected}.cpp
     OR NOT EXISTS ${root}/tests/support/commit_fault_${expected}.cpp)
    message(SEND_ERROR "machine ${expected} of ${arch} lacks its fault handler or fault committer file")
  endif()
  if(arch IN_LIST cross_list)
    velmorick_linux_arch(${arch} row)
    velmorick_machine(${row_processor} ${row_pointer_size} machine)
    expect("machine of ${arch}'s cross build" "${machine}" "${expected}")
  endif()
endforeach()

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
velmorick_ask_architectures(machines column machine)
list(GET machines 0 first_machine)
list(GET machines -1 last_machine)
expect_refusal("a processor of no row" "velmorick_machine(no_such_processor 8 m)"
  "no fault handler for the processor no_such_processor with 8-byte pointers; the supported processors are: .*\\(${first_machine}\\).*\\(${last_machine}\\)")
# No row has 2-byte pointers.
list(GET arches 0 first_arch)
velmorick_ask_architectures(processors get ${first_arch} processors)
string(REGEX REPLACE "\\|.*" "" processor "${processors}")
expect_refusal("${processor} with 2-byte pointers" "velmorick_machine(${processor} 2 m)"
  "processor ${processor} with 2-byte pointers")
# This machine's own architecture is not cross-built.
foreach(arch IN LISTS arches)
  if(NOT arch IN_LIST cross_list)
    expect_refusal("${arch} as a cross build" "velmorick_linux_arch(${arch} x)"
      "VELMORICK_ARCH is '${arch}'; the Debian architectures of a cross build are: ${cross}")
  endif()
endforeach()

# A row with a field too few or too many stops every reader of the table:
# the reader and a doctored copy of the table, side by side as in the tree.
file(MAKE_DIRECTORY ${WORK}/machine_table/tools ${WORK}/machine_table/cmake)
file(COPY ${root}/tools/architectures ${root}/tools/table.sh DESTINATION ${WORK}/machine_table/tools)
file(READ ${root}/cmake/architectures.tsv table)
string(REGEX REPLACE "\n${first_arch}\t[^\t]*\t" "\n${first_arch}\t" short "${table}")
file(WRITE ${WORK}/machine_table/cmake/architectures.tsv "${short}")
execute_process(COMMAND ${WORK}/machine_table/tools/architectures names RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "the row of ${first_arch} has [0-9]+ fields, the header [0-9]+")
  message(SEND_ERROR "a short row of ${first_arch}: status ${status}, output '${out}', error '${err}'")
endif()
