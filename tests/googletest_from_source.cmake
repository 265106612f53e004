# GoogleTest from the sources Debian's googletest package ships, built with
# this build's compiler: a cross build has no GoogleTest of its own.
set(VELMORICK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross builds")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMORICK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its code is not held to this project's warnings: GCC 12 warns falsely
# inside it when it builds for aarch64.
foreach(library gtest gtest_main gmock gmock_main)
  target_compile_options(${library} PRIVATE -w)
endforeach()
