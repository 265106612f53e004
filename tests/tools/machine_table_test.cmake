# The table of architectures (cmake/architectures.tsv) as CMake reads it,
# through tools/architectures:
#   cmake -DWORK=<folder> -P tests/tools/machine_table_test.cmake
# Every case is taken from the table itself, so that a new row needs no
# change here. A refusal is seen in a child cmake, whose script is written
# in WORK; it must stop with its message: the supported list, or the
# machine file that is missing or names the hooks a second time.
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
velmorick_ask_architectures(rows column arch processors pointer machine machine_parts)
set(named_files machine_defaults.cpp)
foreach(row IN LISTS rows)
  string(REPLACE "\t" ";" fields "${row}")
  list(GET fields 0 arch)
  list(GET fields 1 processors)
  list(GET fields 2 pointer)
  list(GET fields 3 expected)
  list(GET fields 4 parts)
  # The program's files of the machine, every one there; the rows of one
  # machine name the same parts.
  velmorick_machine_sources(${root}/src ${expected} "${parts}" sources)
  string(REPLACE "|" ";" part_list "${parts}")
  list(REMOVE_ITEM part_list "-")
  list(TRANSFORM part_list REPLACE "(.+)" "platform/linux/machine_\\1.cpp")
  set(expected_sources platform/linux/machine_${expected}.cpp platform/linux/machine_defaults.cpp ${part_list})
  expect("program files of ${arch}" "${sources}" "${expected_sources}")
  if(DEFINED parts_of_${expected})
    expect("parts of ${arch}, whose machine ${expected} an earlier row has" "${parts}" "${parts_of_${expected}}")
  endif()
  set(parts_of_${expected} "${parts}")
  foreach(file IN LISTS sources)
    get_filename_component(file ${file} NAME)
    list(APPEND named_files ${file})
  endforeach()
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

# Every machine file of the tree is one a row names: a file no row names
# would be left out of every build.
file(GLOB present RELATIVE ${root}/src/platform/linux ${root}/src/platform/linux/machine_*.cpp)
foreach(file IN LISTS present)
  if(NOT file IN_LIST named_files)
    message(SEND_ERROR "src/platform/linux/${file} is the file of no machine or part of cmake/architectures.tsv")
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

# A machine's files, doctored in a copy of the tree's folder: a missing file
# or a second definition of this_machine stops the configuration with its
# message.
function(expect_sources_refusal what machine parts doctor expected_text)
  set(src ${WORK}/machine_sources/src)
  file(REMOVE_RECURSE ${WORK}/machine_sources)
  file(COPY ${root}/src/platform/linux DESTINATION ${src}/platform)
  cmake_language(EVAL CODE "${doctor}")
  expect_refusal("${what}" "velmorick_machine_sources(${src} ${machine} \"${parts}\" files)" "${expected_text}")
endfunction()
set(linux \${src}/platform/linux)
expect_sources_refusal("a machine without its file" no_such_machine "-" ""
  "the machine no_such_machine \\(cmake/architectures.tsv\\) has no file src/platform/linux/machine_no_such_machine.cpp")
expect_sources_refusal("a part without its file" ${first_machine} "no_such_part" ""
  "the machine ${first_machine} has the part no_such_part in cmake/architectures.tsv, and src/platform/linux/machine_no_such_part.cpp is missing")
expect_sources_refusal("a part that names the hooks again" ${first_machine} "second"
  "file(READ ${linux}/machine_${first_machine}.cpp own)\nfile(WRITE ${linux}/machine_second.cpp \"\${own}\")"
  "src/platform/linux/machine_second.cpp defines this_machine, and so does src/platform/linux/machine_${first_machine}.cpp")
expect_sources_refusal("the shared hooks' file naming a machine's hooks" ${first_machine} "-"
  "file(APPEND ${linux}/machine_defaults.cpp \"constinit const machine_hooks this_machine{a, b, c};\\n\")"
  "src/platform/linux/machine_defaults.cpp defines this_machine")
