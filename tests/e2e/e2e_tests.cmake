# The end-to-end test program: the cases every platform shares, run by one
# harness against one target, and the files of the cases only that
# platform runs. It is a program of this machine; the target is the program
# and probe it runs, the launcher that starts them (none, an emulator or
# Wine), whether the target's text mode writes CR LF, and its platform.
#   velmorick_e2e_tests(name PROGRAM path PROBE path PLATFORM platform
#     [LAUNCHER command] [CRLF] [SOURCES files...] [PROPERTIES test properties...])
set(velmorick_e2e_dir ${CMAKE_CURRENT_LIST_DIR})
function(velmorick_e2e_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CRLF" "PROGRAM;PROBE;PLATFORM;LAUNCHER" "SOURCES;PROPERTIES")
  set(dir ${velmorick_e2e_dir})
  add_executable(${name} ${dir}/harness_test.cpp ${dir}/cases.cpp ${dir}/target.cpp ${dir}/run_program.cpp
    ${dir}/hostile_process.cpp
    ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${dir} ${dir}/../support)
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
    VELMORICK_PLATFORM="${arg_PLATFORM}")
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  if(arg_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${arg_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
endfunction()
