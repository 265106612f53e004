# The end-to-end test programs: the cases every platform shares, run by one
# harness against one target, and the files of the cases only that
# platform runs. Each is a program of this machine; the target is the
# program and probe it runs, the launcher that starts them (none, an
# emulator or Wine), whether the target's text mode writes CR LF, its
# platform and the faults its machine commits beyond the platform's (a
# Linux architecture's column faults in cmake/architectures.tsv).
#   velmorick_e2e_tests(name PROGRAM path PROBE path PLATFORM linux|windows
#     [FAULTS faults] [LAUNCHER command] [CRLF] [GUEST] [TEST_PREFIX prefix] [SOURCES files...]
#     [PROPERTIES test properties...])
# A GUEST program is not run by CTest: it runs inside a guest system, where
# PROGRAM and PROBE are paths of the guest's.
# The harness and the cases are compiled once, into velmorick_e2e_cases,
# for every program of the project; only the target differs between them.
set(velmorick_e2e_dir ${CMAKE_CURRENT_LIST_DIR})
function(velmorick_e2e_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CRLF;GUEST" "PROGRAM;PROBE;PLATFORM;FAULTS;LAUNCHER;TEST_PREFIX" "SOURCES;PROPERTIES")
  set(dir ${velmorick_e2e_dir})
  if(NOT TARGET velmorick_e2e_cases)
    add_library(velmorick_e2e_cases OBJECT ${dir}/harness_test.cpp ${dir}/cases.cpp ${dir}/run_program.cpp
      ${dir}/hostile_process.cpp)
    target_include_directories(velmorick_e2e_cases PUBLIC ${dir} ${dir}/../support)
    target_link_libraries(velmorick_e2e_cases PUBLIC GTest::gtest)
    set_target_properties(velmorick_e2e_cases PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
  endif()
  add_executable(${name} ${dir}/target.cpp ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE velmorick_e2e_cases GTest::gtest_main)
  # The harness holds none of the program's code: link-time optimisation
  # would only make its link slow.
  set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
  set(faults -)
  if(arg_FAULTS)
    set(faults ${arg_FAULTS})
  endif()
  if(arg_CRLF)
    set(crlf 1)
  else()
    set(crlf 0)
  endif()
  target_compile_definitions(${name} PRIVATE
    VELMORICK_PROGRAM="${arg_PROGRAM}"
    VELMORICK_PROBE="${arg_PROBE}"
    VELMORICK_LAUNCHER="${arg_LAUNCHER}"
    VELMORICK_CRLF=${crlf}
    VELMORICK_PLATFORM="${arg_PLATFORM}"
    VELMORICK_FAULTS="${faults}")
  if(arg_GUEST)
    return()
  endif()
  # An empty TEST_PREFIX is none; CMake 3.31 warns of one passed empty.
  set(discovery DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  if(arg_TEST_PREFIX)
    list(APPEND discovery TEST_PREFIX "${arg_TEST_PREFIX}")
  endif()
  if(arg_PROPERTIES)
    gtest_discover_tests(${name} ${discovery} PROPERTIES ${arg_PROPERTIES})
  else()
    gtest_discover_tests(${name} ${discovery})
  endif()
endfunction()
