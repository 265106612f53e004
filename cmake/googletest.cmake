# GoogleTest for the test programs: the installed package (libgtest-dev,
# libgmock-dev) where it is there, else built from the sources that Debian's
# googletest package ships. A cross build always takes the sources, built
# with its own compiler, and so does a build with LLVM's C++ library, which
# cannot link the package's libstdc++ objects. Sets VELMORICK_HAVE_GOOGLETEST.
include(${CMAKE_CURRENT_LIST_DIR}/libcxx.cmake)
if(NOT CMAKE_CROSSCOMPILING AND NOT VELMORICK_LIBCXX)
  find_package(GTest QUIET)
endif()
if(GTest_FOUND)
  set(VELMORICK_HAVE_GOOGLETEST ON)
  return()
endif()

set(VELMORICK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources, used where the installed package is absent")
if(NOT EXISTS "${VELMORICK_GOOGLETEST_SOURCE}/CMakeLists.txt")
  set(VELMORICK_HAVE_GOOGLETEST OFF)
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMORICK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: GCC 12 finds false overlaps in it that -Werror would stop at.
# Nor is it what link-time optimisation is for: without it every test
# program's link would compile it again. At -O1 it compiles a third faster
# than at the Release build's level, once for each cross compiler, and the
# tests spend next to nothing in it. Nor is it for clang-tidy and cppcheck
# to judge: it stays out of the compilation database.
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -w -O1)
  set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF EXPORT_COMPILE_COMMANDS OFF)
endforeach()
set(VELMORICK_HAVE_GOOGLETEST ON)
