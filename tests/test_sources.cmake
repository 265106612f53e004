# The sources every build's tests share, in one place: the native build, the
# cross builds for Linux (tests/CMakeLists.txt) and the Windows build
# (tests/windows/CMakeLists.txt) each add their back end's own tests. The
# fault committer has one file per processor, the machine src/ chose.
set(tests_dir ${CMAKE_CURRENT_LIST_DIR})
set(velmorick_fault_committer
  ${tests_dir}/support/commit_fault.cpp
  ${tests_dir}/support/commit_fault_${VELMORICK_MACHINE}.cpp
)
set(velmorick_test_support_sources ${tests_dir}/support/fake_stream.cpp ${tests_dir}/support/test_cell_heap.cpp)
set(velmorick_console_tests
  ${tests_dir}/console/integer_image_test.cpp
  ${tests_dir}/console/integer_reader_test.cpp
  ${tests_dir}/console/text_output_test.cpp
  ${tests_dir}/console/text_stream_test.cpp
)
set(velmorick_failure_tests ${tests_dir}/failure/exception_data_test.cpp)
# The failure path itself, in child processes, over the program's own
# last-chance handler.
set(velmorick_run_tests
  ${tests_dir}/run/finalization_test.cpp
  ${tests_dir}/run/fault_path_test.cpp
  ${velmorick_fault_committer}
)
set(velmorick_dialogue_tests
  ${tests_dir}/dialogue/ordered_list_test.cpp
  ${tests_dir}/dialogue/velmorick_test.cpp
)
# The real entry routine over a heap that fails or faults on request.
set(velmorick_probe_heap_sources ${tests_dir}/support/probe_cell_heap.cpp ${velmorick_fault_committer})
